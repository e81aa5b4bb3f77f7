#include "platform/db/record_file.h"
#include "platform/db/sqlcipher.h"

namespace hall {

namespace {

// The number of records, or -1 when the file does not open with `password`
// as a record file. A connection of its own, never a kept one: the file is
// about to change under any connection kept for it.
int64_t count_records(const std::string& path, const std::string& password) {
  sqlite3* db = db_detail::open_keyed(path, password);
  if (db == nullptr) return -1;
  int64_t count = -1;
  {
    db_detail::Statement count_all(
        db, "SELECT count(*) FROM " + db_detail::quote_identifier(db_detail::kRecordTable));
    if (count_all.ok() && count_all.step() == SQLITE_ROW) count = sqlite3_column_int64(count_all.get(), 0);
  }
  sqlite3_close(db);
  return count;
}

bool rekey_open_file(const std::string& path, const std::string& old_key, const std::string& new_key) {
  sqlite3* db = db_detail::open_keyed(path, old_key);
  if (db == nullptr) return false;
  bool ok = db_detail::exec(db, "SELECT count(*) FROM sqlite_master") &&
            sqlite3_rekey(db, new_key.data(), static_cast<int>(new_key.size())) == SQLITE_OK;
  return sqlite3_close(db) == SQLITE_OK && ok;
}

}  // namespace

bool db_rekey(const std::string& path, const Text& old_password, const Text& new_password) {
  if (new_password.empty()) return false;
  // The first open also rolls back a transaction a crash left behind (its
  // journal beside the file), so the count is that of a consistent file.
  const int64_t records = count_records(path, old_password.gbk());
  return records >= 0 && rekey_open_file(path, old_password.gbk(), new_password.gbk()) &&
         count_records(path, new_password.gbk()) == records;
}

}  // namespace hall
