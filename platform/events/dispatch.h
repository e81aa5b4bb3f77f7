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
#include <exception>
#include <functional>

namespace hall {

// Runs `handler` now or after the running handler. From another thread the
// handler is posted to the user-interface thread and delivered there.
void deliver(std::function<void()> handler);
// Delivers `handler` once the event loop gets to it: never inside the code
// that calls this. Network arrivals come this way, so that no handler runs
// inside a socket's own signal (a socket may then be deleted, or signal
// again, while a handler waits or shows a box).
void deliver_later(std::function<void()> handler);
// Writes one line on stderr for a handler that ended with an exception
// (a test's ProgramExit is no failure and is not written).
void report_handler_failure(std::exception_ptr failure);
// True while a handler holds the user-interface thread.
bool handler_running();

// Runs `work` on the user-interface thread as soon as its event loop gets to
// it, even while a handler waits: for a worker's writes into windows, which
// are no handlers. From the user-interface thread it runs at once.
void post_to_ui_thread(std::function<void()> work);
// True on the thread that owns the Qt application (or when there is none).
bool on_ui_thread();

// Open for the lifetime of a modal dialog (message box, modal window).
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

}  // namespace hall
