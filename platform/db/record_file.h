#pragma once
// Record files: small tables of text records kept in encrypted SQLite
// (SQLCipher) files. One file holds one table whose columns are the
// record's fields in order; every value is text and the record order is the
// insertion order. The files ship with the program and are opened with the
// database password from config.ini; opening never creates a file.
//
// A file that is missing, has the wrong key or is no record file opens as
// "cannot open": is_open() is false and every operation on it does nothing
// (count 0, reads empty, writes report failure). Callers that do not look
// at the result of opening therefore behave as with an empty file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/text/text.h"

struct sqlite3;

namespace hall {

namespace db_detail {
class Statement;
}

class RecordBatch;

class RecordFile {
 public:
  RecordFile() = default;  // not open
  ~RecordFile();
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // `path` is the native (UTF-8) path. Positioned on the first record.
  static RecordFile open(const std::string& path, const Text& password);

  bool is_open() const { return db_ != nullptr; }
  void close();

  // Field names in order (empty when not open).
  const std::vector<Text>& fields() const { return fields_; }

  // Moving through the records in file order. After the last record the
  // file is at its end: reads give empty text and updates do nothing.
  void first();
  void skip();
  bool at_end() const { return !current_.has_value(); }
  int64_t record_count();

  // The current record's field by name (ASCII case ignored, as SQL names
  // are). A missing field, the end of the file or a value that is no text
  // reads as empty text; a number reads as its text form.
  Text read_field(const Text& field);

  // Adds a record at the end and makes it the current one. Values are in
  // field order; missing ones are stored empty, extra ones are refused.
  bool append(const std::vector<Text>& values);
  // Overwrites the current record's fields in order (missing ones empty).
  bool update(const std::vector<Text>& values);

  // Marks the current record for removal; it stays readable and counted
  // until purge(). Marks live as long as the file is open.
  bool mark_deleted();
  // Removes the marked records. The current record stays current when it
  // survives; otherwise the next surviving one (or the end) becomes current.
  bool purge();
  // Removes every record; the file is then at its end.
  bool zap();

  // From the current record on, moves to the first record for which `holds`
  // is true and returns true; returns false at the end of the file. The
  // records are read in one pass: `holds` reads fields, it does not write.
  bool find(const std::function<bool(RecordFile&)>& holds);
  // The same for "`field` reads as `value`", in one pass over the file.
  bool find_equal(const Text& field, const Text& value);

  // Every record from the first on, each its fields in order, read as
  // read_field reads them, in one pass; the current record stays.
  std::vector<std::vector<Text>> records();

  // Every record from the first on, in file order and in one pass (far
  // cheaper than first() and skip() over a long file): each is the current
  // record while `visit` runs, which may read its fields and mark it. The
  // file is at its end afterwards. `visit` does not write to the file.
  void walk(const std::function<void(RecordFile&)>& visit);

 private:
  friend class RecordBatch;
  bool write_row(db_detail::Statement& s, const std::vector<Text>& values, bool with_rowid);
  // A write's result, remembered by a batch that is open: one failed write
  // fails the whole batch.
  bool written(bool ok);
  bool begin_batch();
  bool end_batch(bool commit);
  // Runs the pass of walk() and find() from the record `from` on (nullopt:
  // the first); stops where `visit` returns true, and returns true then.
  bool pass(std::optional<int64_t> from, const std::function<bool(RecordFile&)>& visit);
  // Statements this file runs again and again, prepared once while open.
  db_detail::Statement& next_statement();
  db_detail::Statement& read_statement(int column);
  db_detail::Statement& insert_statement();
  void drop_statements();

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string password_;
  std::unique_ptr<db_detail::Statement> next_;
  std::vector<std::unique_ptr<db_detail::Statement>> reads_;  // one per column
  std::unique_ptr<db_detail::Statement> insert_;
  std::unique_ptr<db_detail::Statement> pass_;
  std::vector<Text> fields_;          // GBK, as the program names them
  std::vector<std::string> columns_;  // UTF-8, as stored in the file
  std::optional<int64_t> current_;    // rowid of the current record
  std::set<int64_t> marked_;
  // The current record's values while a pass stands on it.
  const std::vector<Text>* pass_values_ = nullptr;
  bool in_batch_ = false;
  bool batch_failed_ = false;
};

// One user action's writes to a record file as one commit: every write made
// through the file while the batch is open reaches the file at commit(), or
// none does. Until then no other connection or process sees any of them,
// and a crash or kill leaves the file as it was before the batch. A batch
// that ends without commit(), or in which any write failed, leaves the file
// as it was; the RecordFile is then at its first record, without marks.
// The file must stay where it is (not moved) while the batch is open.
class RecordBatch {
 public:
  // Begins at once; waits a moment for another writer of the file to end.
  explicit RecordBatch(RecordFile& f);
  ~RecordBatch();  // rolls back what was not committed
  RecordBatch(const RecordBatch&) = delete;
  RecordBatch& operator=(const RecordBatch&) = delete;

  // False when the file is not open or another writer kept it.
  bool began() const { return began_; }
  // True when every write of the batch is now in the file.
  bool commit();

 private:
  RecordFile* f_;
  bool began_ = false;
};

// Creates an empty record file with the given fields (build-time tools and
// tests only: the program never creates record files). Refuses an existing
// file, an empty password and empty or repeated field names. The file gets
// mode 0600. Returns true on success; a failed creation leaves no file.
bool db_create(const std::string& path, const std::vector<Text>& fields, const Text& password);

// Re-encrypts the record file at `path` (opened with `old_password`) with
// `new_password`, in place. Refuses an empty new password. Returns true
// when the file then opens with the new password and holds as many records
// as before; on false the file is to be thrown away. Work on a copy only:
// the file is rewritten page by page.
bool db_rekey(const std::string& path, const Text& old_password, const Text& new_password);

// How many keyed opens (each a key derivation of tens of milliseconds) this
// process has made; opens served by a kept connection are not counted.
uint64_t db_keyed_opens();

// Opens these record files with `password` ahead of their use, one thread
// each, and returns at once: the key derivation of each (tens of
// milliseconds) is then done when the program first opens the file, which
// waits for a derivation still running instead of making its own.
void db_derive_keys_ahead(const std::vector<std::string>& paths, const Text& password);
// Waits until every derivation started ahead has ended, 10 s at most. A
// program calls it before it ends: the crypto library is torn down as the
// process exits, under any thread still deriving.
void db_settle_keys_ahead();

// Bytes that differ whenever the record file at `path` has been replaced
// or a change to it has been committed, by any connection or process: the
// file's device, inode and size and the start of its first page, which
// every commit writes anew (its change counter, and under the key a fresh
// encryption). Empty when the file cannot be read.
std::string db_change_stamp(const std::string& path);

// The record-file operations under the names the program uses.
inline RecordFile db_open(const std::string& path, const Text& password) {
  return RecordFile::open(path, password);
}
inline void db_close(RecordFile& f) { f.close(); }
inline void db_first(RecordFile& f) { f.first(); }
inline void db_skip(RecordFile& f) { f.skip(); }
inline bool db_at_end(const RecordFile& f) { return f.at_end(); }
inline int64_t db_record_count(RecordFile& f) { return f.record_count(); }
inline Text db_read_field(RecordFile& f, const Text& field) { return f.read_field(field); }
inline bool db_append(RecordFile& f, const std::vector<Text>& values) { return f.append(values); }
inline bool db_update(RecordFile& f, const std::vector<Text>& values) { return f.update(values); }
inline bool db_delete(RecordFile& f) { return f.mark_deleted(); }
inline bool db_purge(RecordFile& f) { return f.purge(); }
inline bool db_zap(RecordFile& f) { return f.zap(); }
inline bool db_find(RecordFile& f, const std::function<bool(RecordFile&)>& holds) {
  return f.find(holds);
}

}  // namespace hall
