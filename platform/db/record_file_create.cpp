#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/record_file.h"
#include "platform/db/record_names.h"
#include "platform/db/sqlcipher.h"

namespace hall {

namespace {

bool valid_field_names(const std::vector<std::string>& columns) {
  if (columns.empty()) return false;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].empty() || db_detail::is_rowid_alias(columns[i])) return false;
    for (size_t j = 0; j < i; ++j) {
      if (db_detail::same_column_name(columns[i], columns[j])) return false;
    }
  }
  return true;
}

bool create_table(const std::string& path, const std::vector<std::string>& columns,
                  const Text& password) {
  sqlite3* db = db_detail::open_keyed(path, password.gbk());
  if (db == nullptr) return false;
  std::string sql = "CREATE TABLE " + db_detail::quote_identifier(db_detail::kRecordTable) + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += db_detail::quote_identifier(columns[i]) + " TEXT";
  }
  sql += ")";
  bool ok = db_detail::exec(db, sql);
  return sqlite3_close(db) == SQLITE_OK && ok;
}

}  // namespace

bool db_create(const std::string& path, const std::vector<Text>& fields, const Text& password) {
  // An empty key would leave the file unencrypted.
  if (path.empty() || password.empty()) return false;
  std::vector<std::string> columns;
  for (const auto& f : fields) columns.push_back(f.to_utf8());
  if (!valid_field_names(columns)) return false;

  // Made here rather than by SQLite so that it is 0600 from the first byte
  // and an existing file is never touched (O_EXCL).
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;  // whatever the umask
  ::close(fd);
  ok = ok && create_table(path, columns, password);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace hall
