#pragma once
// Internal to platform/db: the thin layer over the SQLCipher C API.
// SQLITE_HAS_CODEC must be set before sqlite3.h, or sqlite3_key is hidden.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace hall::db_detail {

// The one table of a record file.
inline constexpr const char* kRecordTable = "records";

// Opens an existing file (never creates it) and sets the key. The key is
// only checked at the first read. nullptr when the file cannot be opened.
sqlite3* open_keyed(const std::string& path, std::string_view password);

// "name" with inner quotes doubled: a safe SQL identifier for any text.
std::string quote_identifier(std::string_view name);

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // Binds by 1-based index; text is bound as bytes with its length.
  bool bind_text(int index, std::string_view bytes);
  bool bind_int(int index, int64_t value);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step();
  bool reset();

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs a statement without results; true on success.
bool exec(sqlite3* db, const std::string& sql);

}  // namespace hall::db_detail
