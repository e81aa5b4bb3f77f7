// A batch is one transaction on the file's own connection. BEGIN IMMEDIATE
// takes the file for writing at once (a moment's wait for another writer),
// so no write of the batch can be refused half-way for a lock.
#include "platform/db/record_file.h"
#include "platform/db/sqlcipher.h"

namespace hall {

bool RecordFile::begin_batch() {
  if (db_ == nullptr || in_batch_ || !db_detail::exec(db_, "BEGIN IMMEDIATE")) return false;
  in_batch_ = true;
  batch_failed_ = false;
  return true;
}

bool RecordFile::end_batch(bool commit) {
  if (!in_batch_) return false;
  in_batch_ = false;
  bool ok = commit && !batch_failed_ && db_detail::exec(db_, "COMMIT");
  batch_failed_ = false;
  if (!ok) {
    db_detail::exec(db_, "ROLLBACK");
    // Marks and the current record may name records of the rolled-back writes.
    marked_.clear();
    first();
  }
  return ok;
}

RecordBatch::RecordBatch(RecordFile& f) : f_(&f), began_(f.begin_batch()) {}

RecordBatch::~RecordBatch() {
  if (began_) f_->end_batch(false);
}

bool RecordBatch::commit() {
  bool ok = began_ && f_->end_batch(true);
  began_ = false;
  return ok;
}

}  // namespace hall
