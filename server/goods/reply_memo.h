#pragma once
// Replies that would otherwise be made again for every request (a picture
// converted and compressed, the compressed product list): each is kept
// with what it was made from (the input itself, or a stamp that stands for
// it) and reused only for that same input, so a changed catalogue or
// picture file is what the next request gets.
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/text/text.h"

namespace hall {

class ReplyMemo {
 public:
  explicit ReplyMemo(size_t max_bytes) : max_bytes_(max_bytes) {}

  // The reply `make` gives for `input`; made again when `key` was last seen
  // with other input. The least recently used replies go beyond max_bytes.
  Bytes reply(const std::string& key, const Bytes& input, const std::function<Bytes()>& make);
  // The reply kept for `key` when it was made from `input`, else nullptr
  // (valid until the next change of the memo).
  const Bytes* find(const std::string& key, const Bytes& input);
  void keep(const std::string& key, const Bytes& input, const Bytes& reply);

 private:
  struct Entry {
    std::string key;
    Bytes input;
    Bytes reply;
  };
  void forget(const std::string& key);
  void forget_oldest_over(size_t limit);

  size_t max_bytes_;
  size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_key_;
};

}  // namespace hall
