#pragma once
// A table of what the server keeps for each PC (a client machine, see
// platform/net/client_address.h), bounded: when it is full, the PC heard
// from longest ago is forgotten to make room. A newcomer is never refused
// for want of room, so thousands of addresses filling the table cannot lock
// a PC out; what they can win is to be forgotten and start afresh, which
// the bounds over all PCs (the upload folder, the disk, the queue) still
// hold.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace hall {

// PCs a table keeps unless told otherwise: far more than a café has.
constexpr size_t kPcsKept = 4096;

template <typename Value>
class PcTable {
 public:
  explicit PcTable(size_t capacity = kPcsKept) : capacity_(capacity == 0 ? 1 : capacity) {}

  // The entry of `pc`, made (empty) when it has none, and counted as heard
  // from now.
  Value& heard_from(const std::string& pc) {
    auto it = index_.find(pc);
    if (it != index_.end()) {
      order_.splice(order_.begin(), order_, it->second);
      return it->second->second;
    }
    if (order_.size() >= capacity_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
    order_.emplace_front(pc, Value{});
    index_.emplace(pc, order_.begin());
    return order_.front().second;
  }
  // The entry of `pc`, or null; looking does not count as hearing from it.
  Value* find(const std::string& pc) {
    auto it = index_.find(pc);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  const Value* find(const std::string& pc) const {
    auto it = index_.find(pc);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  void forget(const std::string& pc) {
    auto it = index_.find(pc);
    if (it == index_.end()) return;
    order_.erase(it->second);
    index_.erase(it);
  }
  void clear() {
    order_.clear();
    index_.clear();
  }
  size_t size() const { return order_.size(); }

 private:
  using Entry = std::pair<std::string, Value>;
  size_t capacity_;
  std::list<Entry> order_;  // most recently heard from first
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

}  // namespace hall
