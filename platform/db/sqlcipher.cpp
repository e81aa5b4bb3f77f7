#include "platform/db/sqlcipher.h"

#include <atomic>

namespace hall::db_detail {

std::atomic<uint64_t> keyed_opens{0};

sqlite3* open_keyed(const std::string& path, std::string_view password) {
  if (path.empty()) return nullptr;
  // A relative name that starts like "file:" must stay a file name.
  std::string name = path.front() == '/' ? path : "./" + path;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);  // a handle is returned even on failure
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  // Another holder of the file (a tool, a second window) may briefly lock it.
  sqlite3_busy_timeout(db, 2000);
  ++keyed_opens;
  if (sqlite3_key(db, password.data(), static_cast<int>(password.size())) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

std::string quote_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

Statement::Statement(sqlite3* db, const std::string& sql) {
  if (db == nullptr) return;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::bind_text(int index, std::string_view bytes) {
  return stmt_ != nullptr &&
         // A null pointer would bind SQL NULL; an empty text stays text.
         sqlite3_bind_text64(stmt_, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                             SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool Statement::bind_int(int index, int64_t value) {
  return stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

int Statement::step() { return stmt_ != nullptr ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

bool Statement::reset() {
  return stmt_ != nullptr && sqlite3_reset(stmt_) == SQLITE_OK &&
         sqlite3_clear_bindings(stmt_) == SQLITE_OK;
}

bool exec(sqlite3* db, const std::string& sql) {
  return db != nullptr && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace hall::db_detail

namespace hall {

uint64_t db_keyed_opens() { return db_detail::keyed_opens.load(); }

}  // namespace hall
