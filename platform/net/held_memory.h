#pragma once
// Inside the network layer only: what the servers of a thread hold for
// their clients (replies waiting to go out, arrivals waiting for their
// handlers), counted together so that the memory is given back to the
// system once a large amount of it has drained. The allocator keeps freed
// memory for reuse; after a flood the process would otherwise hold the
// flood's peak for good, though nothing uses it.
#include <cstddef>

class QObject;

namespace hall {

class HeldMemory {
 public:
  // The calling thread's, made on first use; ended before the thread ends.
  static HeldMemory& here();
  static void end_here();

  // What is held went from `before` to `after` bytes.
  void change(size_t before, size_t after);

 private:
  HeldMemory();
  ~HeldMemory();
  void give_back();

  size_t held_ = 0;
  size_t peak_ = 0;        // since memory was last given back
  size_t drained_to_ = 0;  // what was held when the drain was seen
  bool due_ = false;          // drained: given back unless it fills again first
  unsigned long drains_ = 0;  // which drain a give-back waits for
  QObject* context_;          // the give-back runs on this thread
};

}  // namespace hall
