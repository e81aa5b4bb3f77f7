#include "platform/events/dispatch.h"

#include <deque>
#include <vector>

namespace hall {
namespace {

struct DispatchState {
  int running = 0;               // handlers on the stack that hold the thread
  std::vector<int> saved_running;  // one entry per open modal dialog
  std::deque<std::function<void()>> pending;
};

DispatchState& state() {
  static DispatchState s;
  return s;
}

void run_one(const std::function<void()>& h) {
  DispatchState& s = state();
  ++s.running;
  try {
    h();
  } catch (...) {
    // A handler never takes the program down with it.
  }
  --s.running;
}

void drain() {
  DispatchState& s = state();
  while (s.running == 0 && !s.pending.empty()) {
    auto next = std::move(s.pending.front());
    s.pending.pop_front();
    run_one(next);
  }
}

}  // namespace

bool handler_running() { return state().running > 0; }

void deliver(std::function<void()> handler) {
  DispatchState& s = state();
  if (s.running > 0) {
    s.pending.push_back(std::move(handler));
    return;
  }
  run_one(handler);
  drain();
}

// Inside a modal dialog the handler that opened it no longer holds the
// thread: hide it from `deliver` until the dialog closes.
ModalScope::ModalScope() {
  DispatchState& s = state();
  s.saved_running.push_back(s.running);
  s.running = 0;
  drain();  // what waited for the opener runs now
}

ModalScope::~ModalScope() {
  DispatchState& s = state();
  s.running = s.saved_running.back();
  s.saved_running.pop_back();
}

}  // namespace hall
