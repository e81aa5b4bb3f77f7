/*
 * Gives record-at-a-time access to one table in a keyed SQLite file. open takes a kept or fresh
 * connection, reads the column list and moves to the first record; close rolls back an open batch
 * and hands the connection back for reuse. The current record is a rowid in current_, moved by
 * first, skip, find, find_equal, pass and purge. Prepared statements are made on first use and
 * cached until close or a move, and values travel as Text, turned into GBK bytes on each bind and
 * back on each read.
 */
#include "platform/db/record_file.h"

#include <utility>

#include "platform/db/kept_connections.h"
#include "platform/db/record_names.h"
#include "platform/db/sqlcipher.h"

namespace hall {

using db_detail::quote_identifier;
using db_detail::Statement;

namespace {

const std::string kTable = quote_identifier(db_detail::kRecordTable);

// The column names of the record table, or nothing when the file is no
// readable record file. This is the first read, so a wrong key shows here
// (SQLITE_NOTADB).
std::optional<std::vector<std::string>> read_columns(sqlite3* db) {
  // Exactly one table of that name must exist; a failed bind or step also gives nullopt.
  Statement is_table(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1");
  if (!is_table.bind_text(1, db_detail::kRecordTable) || is_table.step() != SQLITE_ROW ||
      sqlite3_column_int64(is_table.get(), 0) != 1) {
    return std::nullopt;
  }
  std::vector<std::string> columns;
  Statement info(db, "PRAGMA table_info(" + kTable + ")");
  int rc;
  while ((rc = info.step()) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(info.get(), 1);
    std::string column = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    // A column with no name, or one is_rowid_alias accepts, rejects the whole file.
    if (column.empty() || db_detail::is_rowid_alias(column)) return std::nullopt;
    columns.push_back(std::move(column));
  }
  // A step that ends in anything but SQLITE_DONE, or a table without columns, rejects the file as
  // well.
  if (rc != SQLITE_DONE || columns.empty()) return std::nullopt;
  // Touch the table's own pages too: a truncated file fails here, not later.
  Statement count(db, "SELECT count(*) FROM " + kTable);
  if (count.step() != SQLITE_ROW) return std::nullopt;
  return columns;
}

const std::string kNextSql = "SELECT rowid FROM " + kTable + " WHERE rowid > ?1 ORDER BY rowid LIMIT 1";

// The first record after `after` (or the very first), in file order.
std::optional<int64_t> next_rowid(Statement& s, std::optional<int64_t> after) {
  std::optional<int64_t> found;
  // With no `after`, INT64_MIN is bound so the smallest rowid is found: for rowids 3, 7, 9, after
  // 7 gives 9 and after 9 gives nothing.
  if (s.bind_int(1, after.value_or(INT64_MIN)) && s.step() == SQLITE_ROW)
    found = sqlite3_column_int64(s.get(), 0);
  // Reset so the cached statement can be bound again by the next call.
  s.reset();
  return found;
}

// A stored value as text: text as stored, numbers in their text form,
// anything else (NULL, blobs) as empty text.
Text value_text(sqlite3_stmt* s, int col) {
  switch (sqlite3_column_type(s, col)) {
    case SQLITE_TEXT:
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
      const unsigned char* p = sqlite3_column_text(s, col);
      int n = sqlite3_column_bytes(s, col);
      // A null text pointer reads as empty text.
      if (p == nullptr) return {};
      return Text::from_gbk(std::string_view(reinterpret_cast<const char*>(p), n));
    }
    default:
      return {};
  }
}

}  // namespace

RecordFile::~RecordFile() { close(); }

// The members start in their default state, so the close() inside move assignment has no
// connection to hand back.
RecordFile::RecordFile(RecordFile&& other) noexcept { *this = std::move(other); }

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    path_ = std::move(other.path_);
    password_ = std::move(other.password_);
    next_ = std::move(other.next_);
    reads_ = std::move(other.reads_);
    // A moved-from vector is only valid but unspecified, so reads_, and below fields_, columns_
    // and marked_, are cleared explicitly to leave the source empty.
    other.reads_.clear();
    insert_ = std::move(other.insert_);
    pass_ = std::move(other.pass_);
    in_batch_ = std::exchange(other.in_batch_, false);
    batch_failed_ = std::exchange(other.batch_failed_, false);
    fields_ = std::move(other.fields_);
    columns_ = std::move(other.columns_);
    current_ = std::exchange(other.current_, std::nullopt);
    marked_ = std::move(other.marked_);
    other.fields_.clear();
    other.columns_.clear();
    other.marked_.clear();
  }
  return *this;
}

// On any failure the returned file has no connection, and methods such as read_field and append
// then refuse to work.
RecordFile RecordFile::open(const std::string& path, const Text& password) {
  RecordFile f;
  sqlite3* db = db_detail::take_connection(path, password.gbk());
  if (db == nullptr) return f;
  // Read again at every open: another program may have changed the table.
  auto columns = read_columns(db);
  if (!columns) {
    // Dropped rather than given back, so a connection to a file that is no record file is not
    // kept.
    db_detail::drop_connection(db);
    return f;
  }
  f.db_ = db;
  f.path_ = path;
  // Kept in the GBK form that the connection was keyed with, for give_back_connection to match
  // later.
  f.password_ = password.gbk();
  f.columns_ = std::move(*columns);
  for (const auto& c : f.columns_) f.fields_.push_back(Text::from_utf8(c));
  f.first();
  return f;
}

void RecordFile::close() {
  drop_statements();
  // A batch not committed leaves nothing behind; the connection is kept
  // without a transaction.
  if (in_batch_ && db_ != nullptr) db_detail::exec(db_, "ROLLBACK");
  in_batch_ = false;
  batch_failed_ = false;
  // The connection goes back without statements or a transaction, as give_back_connection reuses
  // only such connections.
  if (db_ != nullptr) db_detail::give_back_connection(db_, path_, password_);
  db_ = nullptr;
  path_.clear();
  password_.clear();
  fields_.clear();
  columns_.clear();
  current_.reset();
  marked_.clear();
}

Statement& RecordFile::next_statement() {
  if (!next_) next_ = std::make_unique<Statement>(db_, kNextSql);
  return *next_;
}

// One single-column read statement per column, built on first use; reads_ is resized whenever its
// length differs from the column count.
Statement& RecordFile::read_statement(int column) {
  if (reads_.size() != columns_.size()) reads_.resize(columns_.size());
  auto& s = reads_[column];
  if (!s) {
    s = std::make_unique<Statement>(
        db_, "SELECT " + quote_identifier(columns_[column]) + " FROM " + kTable + " WHERE rowid = ?1");
  }
  return *s;
}

Statement& RecordFile::insert_statement() {
  if (!insert_) {
    std::string names, params;
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (i > 0) names += ", ", params += ", ";
      names += quote_identifier(columns_[i]);
      params += "?" + std::to_string(i + 1);
    }
    // For three columns this is an insert of the three quoted names with parameters ?1, ?2, ?3.
    insert_ = std::make_unique<Statement>(db_, "INSERT INTO " + kTable + " (" + names + ") VALUES (" + params + ")");
  }
  return *insert_;
}

void RecordFile::drop_statements() {
  next_.reset();
  reads_.clear();
  insert_.reset();
  pass_.reset();
}

void RecordFile::first() {
  if (db_ != nullptr) current_ = next_rowid(next_statement(), std::nullopt);
}

void RecordFile::skip() {
  // With no current record skip stays at none; otherwise it moves to the next larger rowid.
  if (db_ != nullptr && current_) current_ = next_rowid(next_statement(), current_);
}

int64_t RecordFile::record_count() {
  Statement s(db_, "SELECT count(*) FROM " + kTable);
  // A failed step gives 0.
  return s.step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

Text RecordFile::read_field(const Text& field) {
  if (db_ == nullptr || !current_) return {};
  int col = db_detail::column_index(columns_, field.to_utf8());
  if (col < 0) return {};
  // While a pass visits a record its values come from the pass's row, not from a fresh query.
  if (pass_values_ != nullptr) return (*pass_values_)[size_t(col)];
  Statement& s = read_statement(col);
  Text value;
  if (s.bind_int(1, *current_) && s.step() == SQLITE_ROW) value = value_text(s.get(), 0);
  s.reset();
  return value;
}

// Binds values 1..n in field order (missing ones as empty text) and, when
// asked, the current rowid as n+1; then runs the statement.
bool RecordFile::write_row(Statement& s, const std::vector<Text>& values, bool with_rowid) {
  // More values than columns are refused; fewer leave the trailing columns as empty text.
  if (db_ == nullptr || values.size() > columns_.size() || !s.ok()) return false;
  bool ok = true;
  for (size_t i = 0; ok && i < columns_.size(); ++i) {
    std::string_view v = i < values.size() ? std::string_view(values[i].gbk()) : "";
    ok = s.bind_text(static_cast<int>(i) + 1, v);
  }
  if (ok && with_rowid) ok = s.bind_int(static_cast<int>(columns_.size()) + 1, *current_);
  // Success needs exactly one changed row, so an update of a rowid that no longer exists fails.
  ok = ok && s.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  s.reset();
  return ok;
}

bool RecordFile::written(bool ok) {
  // A failed write inside a batch makes its commit fail, and end_batch then rolls the whole batch
  // back.
  if (!ok && in_batch_) batch_failed_ = true;
  return ok;
}

bool RecordFile::append(const std::vector<Text>& values) {
  if (db_ == nullptr) return false;
  if (!written(write_row(insert_statement(), values, false))) return false;
  // The new record becomes the current one.
  current_ = sqlite3_last_insert_rowid(db_);
  return true;
}

bool RecordFile::update(const std::vector<Text>& values) {
  if (db_ == nullptr || !current_) return false;
  std::string sets;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) sets += ", ";
    sets += quote_identifier(columns_[i]) + " = ?" + std::to_string(i + 1);
  }
  // Built afresh on each call: the SET list binds columns as ?1..?n and the rowid as ?n+1,
  // matching write_row with with_rowid.
  Statement s(db_, "UPDATE " + kTable + " SET " + sets + " WHERE rowid = ?" + std::to_string(columns_.size() + 1));
  return written(write_row(s, values, true));
}

bool RecordFile::mark_deleted() {
  if (db_ == nullptr || !current_) return false;
  // A set, so marking the same record twice keeps one mark.
  marked_.insert(*current_);
  return true;
}

bool RecordFile::purge() {
  if (db_ == nullptr) return false;
  if (marked_.empty()) return true;
  // All or nothing: a failure keeps every record and every mark. Inside a
  // batch the batch's own end keeps or drops the deletions.
  if (!in_batch_ && !db_detail::exec(db_, "BEGIN IMMEDIATE")) return false;
  Statement del(db_, "DELETE FROM " + kTable + " WHERE rowid = ?1");
  bool ok = del.ok();
  for (auto it = marked_.begin(); ok && it != marked_.end(); ++it) {
    // The loop stops at the first delete that fails to bind, step or reset.
    ok = del.bind_int(1, *it) && del.step() == SQLITE_DONE && del.reset();
  }
  if (in_batch_) {
    if (!written(ok)) return false;
  } else if (!ok || !db_detail::exec(db_, "COMMIT")) {
    db_detail::exec(db_, "ROLLBACK");
    return false;
  }
  // A deleted current record moves to the next larger rowid still present: current 5 and 6 deleted
  // with 7 left moves to 7.
  if (current_ && marked_.count(*current_) > 0) current_ = next_rowid(next_statement(), current_);
  marked_.clear();
  return true;
}

bool RecordFile::zap() {
  if (db_ == nullptr) return false;
  // Deletes every row at once, marks included, leaving no current record.
  if (!written(db_detail::exec(db_, "DELETE FROM " + kTable))) return false;
  marked_.clear();
  current_.reset();
  return true;
}

// Searches from the current record inclusive and stops on the first one `holds` accepts, which
// stays current; no match leaves no current record.
bool RecordFile::find(const std::function<bool(RecordFile&)>& holds) {
  if (db_ == nullptr || !current_) return false;
  return pass(current_, holds);
}

// Visits every record from the first, since the visitor never stops the pass; it ends with no
// current record.
void RecordFile::walk(const std::function<void(RecordFile&)>& visit) {
  pass(std::nullopt, [&visit](RecordFile& f) {
    visit(f);
    return false;
  });
}

bool RecordFile::pass(std::optional<int64_t> from, const std::function<bool(RecordFile&)>& visit) {
  if (db_ == nullptr) return false;
  if (!pass_) {
    std::string names;
    for (const std::string& c : columns_) names += ", " + quote_identifier(c);
    // Column i of the record is result column i+1, after the rowid.
    pass_ = std::make_unique<Statement>(db_, "SELECT rowid" + names + " FROM " + kTable +
                                                 " WHERE rowid >= ?1 ORDER BY rowid");
  }
  Statement& s = *pass_;
  std::vector<Text> values(columns_.size());
  // Reads of the visited record come from the pass until it moves on.
  struct Standing {
    RecordFile& f;
    // Clears pass_values_ even when the visitor throws, so later reads query the file again.
    ~Standing() { f.pass_values_ = nullptr; }
  } standing{*this};
  bool stopped = false;
  if (s.bind_int(1, from.value_or(INT64_MIN))) {
    while (!stopped && s.step() == SQLITE_ROW) {
      for (size_t i = 0; i < values.size(); ++i) values[i] = value_text(s.get(), int(i) + 1);
      current_ = sqlite3_column_int64(s.get(), 0);
      pass_values_ = &values;
      stopped = visit(*this);
      pass_values_ = nullptr;
    }
  }
  s.reset();
  // A pass that ran to the end leaves no current record.
  if (!stopped) current_.reset();
  return stopped;
}

// Every record in rowid order, as text in column order; the current record is left as it was.
std::vector<std::vector<Text>> RecordFile::records() {
  std::vector<std::vector<Text>> out;
  if (db_ == nullptr) return out;
  std::string names;
  for (size_t i = 0; i < columns_.size(); ++i) names += (i > 0 ? ", " : "") + quote_identifier(columns_[i]);
  Statement s(db_, "SELECT " + names + " FROM " + kTable + " ORDER BY rowid");
  while (s.step() == SQLITE_ROW) {
    std::vector<Text> fields;
    fields.reserve(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) fields.push_back(value_text(s.get(), int(i)));
    out.push_back(std::move(fields));
  }
  return out;
}

// Compares stored values read as text, from the current record inclusive; the first match becomes
// current.
bool RecordFile::find_equal(const Text& field, const Text& value) {
  if (db_ == nullptr || !current_) return false;
  int col = db_detail::column_index(columns_, field.to_utf8());
  if (col < 0) {
    // A missing field reads as empty text on every record.
    if (!value.empty()) current_.reset();
    return value.empty();
  }
  Statement s(db_, "SELECT rowid, " + quote_identifier(columns_[col]) + " FROM " + kTable +
                       " WHERE rowid >= ?1 ORDER BY rowid");
  if (!s.bind_int(1, *current_)) return false;
  while (s.step() == SQLITE_ROW) {
    if (value_text(s.get(), 1) == value) {
      current_ = sqlite3_column_int64(s.get(), 0);
      return true;
    }
  }
  current_.reset();
  return false;
}

}  // namespace hall
