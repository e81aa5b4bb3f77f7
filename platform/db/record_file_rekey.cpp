#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/db/record_file.h"
#include "platform/db/sqlcipher.h"

namespace hall {

namespace fs = std::filesystem;

namespace {

// The number of records, or -1 when the file does not open with `password`
// as a record file.
int64_t count_records(const std::string& path, const Text& password) {
  RecordFile f = RecordFile::open(path, password);
  return f.is_open() ? f.record_count() : -1;
}

bool rekey_in_place(const std::string& path, const Text& old_password, const Text& new_password) {
  sqlite3* db = db_detail::open_keyed(path, old_password.gbk());
  if (db == nullptr) return false;
  const std::string& key = new_password.gbk();
  bool ok = db_detail::exec(db, "SELECT count(*) FROM sqlite_master") &&
            sqlite3_rekey(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK;
  return sqlite3_close(db) == SQLITE_OK && ok;
}

}  // namespace

bool db_rekey_copy(const std::string& path, const Text& old_password, const std::string& copy,
                   const Text& new_password) {
  if (new_password.empty()) return false;
  // Opening the original first also rolls back a transaction a crash left
  // behind, so the copy starts from a consistent file.
  int64_t records = count_records(path, old_password);
  if (records < 0) return false;
  std::error_code ec;
  fs::remove(copy, ec);
  bool ok = fs::copy_file(path, copy, ec) && !ec && rekey_in_place(copy, old_password, new_password) &&
            count_records(copy, new_password) == records;
  if (!ok) fs::remove(copy, ec);
  return ok;
}

}  // namespace hall
