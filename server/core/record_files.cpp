#include "server/core/record_files.h"

#include "platform/files/files.h"
#include "platform/ini/ini.h"

namespace hall {

Text database_password() {
  return ini_read(program_dir() + "\\config.ini"_gbk, "config"_gbk, "dbpass"_gbk);
}

RecordFile open_record_file(const Text& file_name) {
  return db_open(native_path(program_dir() + "\\edb\\"_gbk + file_name), database_password());
}

}  // namespace hall
