#pragma once
// Run-to-completion delivery of handlers on the user-interface thread.
//
// Every event handler (a click, a timer tick, a network arrival) is handed
// to `deliver`. When no handler is running it runs at once; otherwise it is
// queued and runs, in arrival order, after the running handler returns. A
// handler that pauses with `wait_ms` keeps the windows painting but lets no
// other handler start. A modal dialog is the opposite: while one is open
// (`ModalScope`), handlers are delivered at once, so a box left open on the
// console never stops the service.
#include <functional>

namespace hall {

void deliver(std::function<void()> handler);
bool handler_running();

class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

}  // namespace hall
