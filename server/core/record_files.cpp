/*
 * Finds the record files in the program folder's edb directory and opens them with the dbpass of
 * config.ini. Start-up calls derive_record_keys_ahead for all seven files, and
 * settle_record_keys_ahead must run before the end. The one-step changes each open, change and
 * close a file.
 */
#include "server/core/record_files.h"

#include "platform/files/files.h"
#include "platform/ini/ini.h"

namespace hall {

Text database_password() {
  return ini_read(program_dir() + "\\config.ini"_gbk, "config"_gbk, "dbpass"_gbk);
}

namespace {

std::string record_file_path(const Text& file_name) {
  return native_path(program_dir() + "\\edb\\"_gbk + file_name);
}

}  // namespace

const std::vector<Text>& record_file_names() {
  static const std::vector<Text> names = {"sg.edb"_gbk,   "edb.edb"_gbk, "Music.edb"_gbk, "out.edb"_gbk,
                                          "ouot.edb"_gbk, "sp.edb"_gbk,  "xs.edb"_gbk};
  return names;
}

void derive_record_keys_ahead() {
  std::vector<std::string> paths;
  // All seven paths go to the derivation, with the password read once for all of them.
  for (const Text& name : record_file_names()) paths.push_back(record_file_path(name));
  db_derive_keys_ahead(paths, database_password());
}

void settle_record_keys_ahead() { db_settle_keys_ahead(); }

RecordFile open_record_file(const Text& file_name) {
  // The password is read from config.ini again on each open.
  return db_open(record_file_path(file_name), database_password());
}

bool delete_first_record(const Text& file_name, const Text& field, const Text& value) {
  RecordFile f = open_record_file(file_name);
  // The search starts at the first record, so the match found is the first one in file order.
  db_first(f);
  bool found = f.find_equal(field, value);
  // The result is true only when a record matched and both the delete and the purge succeeded. The
  // file is closed in every case.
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
