/*
 * Caches byte replies under a string key, and reuses a reply only while the stored input equals
 * the input of the request. A list keeps the entries most recently used first. A map points each
 * key at its list node, so a hit, a move to the front and a removal each need no search of the
 * list. bytes_ counts input plus reply sizes, and keep evicts from the back of the list until a
 * new entry fits under max_bytes_.
 */
#include "server/goods/reply_memo.h"

namespace hall {

Bytes ReplyMemo::reply(const std::string& key, const Bytes& input,
                       const std::function<Bytes()>& make) {
  if (const Bytes* kept = find(key, input)) return *kept;
  Bytes made = make();
  keep(key, input, made);
  return made;
}

const Bytes* ReplyMemo::find(const std::string& key, const Bytes& input) {
  auto found = by_key_.find(key);
  // A key stored with different input counts as a miss; the stale entry stays until keep replaces
  // it.
  if (found == by_key_.end() || found->second->input != input) return nullptr;
  // splice moves the node without invalidating iterators, so the map's iterator for this key stays
  // valid.
  entries_.splice(entries_.begin(), entries_, found->second);
  return &found->second->reply;
}

void ReplyMemo::keep(const std::string& key, const Bytes& input, const Bytes& reply) {
  // Dropping the old entry first keeps its size from being counted twice.
  forget(key);
  size_t size = input.size() + reply.size();
  // The old entry is already gone; a reply bigger than the whole budget is still returned by reply
  // but is not kept.
  if (size > max_bytes_) return;  // too big to keep
  // With max 100 and size 30, entries are evicted until bytes_ is at most 70; this cannot
  // underflow because of the check above.
  forget_oldest_over(max_bytes_ - size);
  entries_.push_front({key, input, reply});
  by_key_[key] = entries_.begin();
  bytes_ += size;
}

void ReplyMemo::forget(const std::string& key) {
  auto found = by_key_.find(key);
  if (found == by_key_.end()) return;
  bytes_ -= found->second->input.size() + found->second->reply.size();
  entries_.erase(found->second);
  by_key_.erase(found);
}

void ReplyMemo::forget_oldest_over(size_t limit) {
  while (bytes_ > limit && !entries_.empty()) {
    Entry& last = entries_.back();
    bytes_ -= last.input.size() + last.reply.size();
    by_key_.erase(last.key);
    entries_.pop_back();
  }
}

}  // namespace hall
