#pragma once
// Worker threads: started for one job, not awaited. A worker never touches
// a widget itself; it hands its writes to `post_to_ui_thread` (dispatch.h).
#include <functional>

namespace hall {

// Starts `routine` on a new detached thread; false when no thread could be
// made. An exception escaping the routine ends the routine, not the program.
bool thread_start(std::function<void()> routine);

}  // namespace hall
