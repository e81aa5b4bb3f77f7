#pragma once
// Opening the record files of the program folder with the database password
// (the [config] dbpass setting).
#include <vector>

#include "platform/db/record_file.h"
#include "platform/text/text.h"

namespace hall {

// The seven record files of edb\.
const std::vector<Text>& record_file_names();

// Starts deriving the keys of the record files that exist, on threads of
// their own, so that start-up's loading steps find them open (each
// derivation is tens of milliseconds of CPU).
void derive_record_keys_ahead();
// Waits for those derivations still running: the program calls it before
// it ends, which it may do while they run (a held port at start-up).
void settle_record_keys_ahead();

// "out.edb" -> program folder + "\edb\out.edb", opened with the password.
RecordFile open_record_file(const Text& file_name);
Text database_password();

// One-step changes that the console writes at once.
// Deletes the first record (in file order) whose field equals value, then
// purges the file; false when no record matched.
bool delete_first_record(const Text& file_name, const Text& field, const Text& value);
bool append_record(const Text& file_name, const std::vector<Text>& values);
bool zap_record_file(const Text& file_name);

}  // namespace hall
