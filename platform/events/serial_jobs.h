#pragma once
// Jobs that run one after another, in the order they were added, on a
// worker thread: started when a job comes while none runs, ended when none
// is left. For work on one file that must land in the order it was asked
// for (a save, then another), off the user-interface thread. Jobs never
// touch a widget; they hand their results to `deliver` or
// `post_to_ui_thread` (dispatch.h).
#include <functional>
#include <memory>

namespace hall {

class SerialJobs {
 public:
  SerialJobs();
  // When no thread can be started the job runs here and now.
  void add(std::function<void()> job);

 private:
  struct Queue;
  std::shared_ptr<Queue> queue_;  // shared with the thread, which may outlive this
};

// Waits until no SerialJobs has a job waiting or running, `max_ms` at most.
// A program calls it before it ends: a save asked for just before the end
// then reaches its file instead of being cut off half-way (and rolled back).
void settle_serial_jobs(int max_ms);

}  // namespace hall
