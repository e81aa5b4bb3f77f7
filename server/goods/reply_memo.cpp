#include "server/goods/reply_memo.h"

namespace hall {

Bytes ReplyMemo::reply(const std::string& key, const Bytes& input,
                       const std::function<Bytes()>& make) {
  auto found = by_key_.find(key);
  if (found != by_key_.end()) {
    auto it = found->second;
    if (it->input == input) {
      entries_.splice(entries_.begin(), entries_, it);
      return it->reply;
    }
    bytes_ -= it->input.size() + it->reply.size();
    entries_.erase(it);
    by_key_.erase(found);
  }
  Bytes made = make();
  size_t size = input.size() + made.size();
  if (size > max_bytes_) return made;  // too big to keep
  forget_oldest_over(max_bytes_ - size);
  entries_.push_front({key, input, made});
  by_key_[key] = entries_.begin();
  bytes_ += size;
  return made;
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
