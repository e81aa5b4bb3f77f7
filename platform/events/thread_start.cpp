/*
 * Runs each routine on a detached std::thread, returning false when creation throws
 * std::system_error; exceptions escaping the routine go to report_handler_failure.
 */
#include "platform/events/thread_start.h"

#include "platform/events/dispatch.h"

#include <system_error>
#include <thread>

namespace hall {

bool thread_start(std::function<void()> routine) {
  try {
    std::thread([r = std::move(routine)] {
      try {
        r();
      } catch (...) {
        report_handler_failure(std::current_exception());
      }
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace hall
