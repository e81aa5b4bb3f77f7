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

}  // namespace hall
