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

bool delete_first_record(const Text& file_name, const Text& field, const Text& value) {
  RecordFile f = open_record_file(file_name);
  db_first(f);
  bool found = f.find_equal(field, value);
  if (found) found = db_delete(f) && db_purge(f);
  db_close(f);
  return found;
}

bool append_record(const Text& file_name, const std::vector<Text>& values) {
  RecordFile f = open_record_file(file_name);
  bool ok = db_append(f, values);
  db_close(f);
  return ok;
}

bool zap_record_file(const Text& file_name) {
  RecordFile f = open_record_file(file_name);
  bool ok = db_zap(f);
  db_close(f);
  return ok;
}

}  // namespace hall
