#pragma once
// Opening the record files of the program folder with the database password
// (the [config] dbpass setting).
#include "platform/db/record_file.h"
#include "platform/text/text.h"

namespace hall {

// "out.edb" -> program folder + "\edb\out.edb", opened with the password.
RecordFile open_record_file(const Text& file_name);
Text database_password();

}  // namespace hall
