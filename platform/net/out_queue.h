#pragma once
// Inside the network layer only: what waits to go out on one server
// connection. It is kept in chunks of at most 256 KiB, and a chunk is freed
// as soon as the kernel has taken all of it: a peer that reads slowly costs
// what it has not read yet, not everything it was ever sent.
#include <cstddef>
#include <list>
#include <string>

namespace hall {

class OutQueue {
 public:
  bool empty() const { return chunks_.empty(); }
  // Memory held for it: the chunks whole (the sent part of the first one
  // too) and their bookkeeping.
  size_t held() const { return held_; }
  void append(const char* data, size_t size);
  // The unsent bytes, first chunk first, as at most `max` parts; the count.
  int parts(const char** data, size_t* sizes, int max) const;
  // The kernel took `n` more bytes.
  void consume(size_t n);
  void clear();

 private:
  // A list: an empty queue, as on nearly every connection, allocates nothing.
  std::list<std::string> chunks_;
  size_t front_done_ = 0;  // of the first chunk, already sent
  size_t held_ = 0;
};

}  // namespace hall
