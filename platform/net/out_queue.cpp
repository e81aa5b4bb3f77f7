#include "platform/net/out_queue.h"

#include <algorithm>

namespace hall {
namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr size_t kSmallestChunk = 4 * 1024;  // a few small replies share one
constexpr size_t kChunkOverhead = 64;

size_t cost(const std::string& chunk) { return chunk.capacity() + kChunkOverhead; }

}  // namespace

void OutQueue::append(const char* data, size_t size) {
  while (size > 0) {
    // A chunk never grows past what it was made with: what it holds is
    // known, and no reallocation copies what waits.
    if (chunks_.empty() || chunks_.back().size() == chunks_.back().capacity()) {
      chunks_.emplace_back();
      chunks_.back().reserve(std::clamp(size, kSmallestChunk, kChunk));
      held_ += cost(chunks_.back());
    }
    std::string& back = chunks_.back();
    const size_t n = std::min(size, back.capacity() - back.size());
    back.append(data, n);
    data += n;
    size -= n;
  }
}

int OutQueue::parts(const char** data, size_t* sizes, int max) const {
  int count = 0;
  for (auto it = chunks_.begin(); it != chunks_.end() && count < max; ++it, ++count) {
    const size_t skip = count == 0 ? front_done_ : 0;
    data[count] = it->data() + skip;
    sizes[count] = it->size() - skip;
  }
  return count;
}

void OutQueue::consume(size_t n) {
  while (n > 0 && !chunks_.empty()) {
    const size_t left = chunks_.front().size() - front_done_;
    if (n < left) {
      front_done_ += n;
      return;
    }
    n -= left;
    held_ -= cost(chunks_.front());
    chunks_.pop_front();
    front_done_ = 0;
  }
}

void OutQueue::clear() {
  chunks_.clear();
  front_done_ = 0;
  held_ = 0;
}

}  // namespace hall
