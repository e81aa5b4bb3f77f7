/*
 * Keeps the program's end in one place: registered handlers run last-first, once, whether the
 * message loop returns or program_exit is called. run_program delivers the start routine before
 * entering Qt's loop. program_exit runs the handlers, then either calls the test hook and throws
 * ProgramExit, or flushes stdio and exits.
 */
#include "platform/events/program_life.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/events/clock.h"
#include "platform/events/dispatch.h"

namespace hall {
namespace {

std::mutex& mu() {
  static std::mutex m;
  return m;
}
std::vector<std::function<void()>>& exit_handlers() {
  static std::vector<std::function<void()>> h;
  return h;
}
std::function<void()>& exit_hook() {
  static std::function<void()> h;
  return h;
}

// Each handler runs once, however the program ends.
void run_exit_handlers() {
  std::vector<std::function<void()>> handlers;
  {
    std::lock_guard<std::mutex> l(mu());
    // Swapping the list out under the lock empties it, so a second call finds nothing. The
    // handlers then run unlocked, so one may register another or call program_exit without
    // deadlocking on the mutex.
    handlers.swap(exit_handlers());
  }
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
}

}  // namespace

void register_exit_handler(std::function<void()> handler) {
  std::lock_guard<std::mutex> l(mu());
  exit_handlers().push_back(std::move(handler));
}

void open_start_window(std::function<void()> on_created) { deliver(std::move(on_created)); }

int run_message_loop() {
  int code = QCoreApplication::instance() ? QCoreApplication::exec() : 0;
  run_exit_handlers();
  return code;
}

int run_program(std::function<void()> on_created) {
  open_start_window(std::move(on_created));
  return run_message_loop();
}

void process_events() {
  if (!on_ui_thread()) return;  // a worker has no events of its own
  ModalScope let_handlers_run;  // queued handlers run now, as do new ones
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void wait_ms(int ms) { current_clock().wait_ms(ms); }

void program_exit(int exit_code) {
  run_exit_handlers();
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> l(mu());
    hook = exit_hook();
  }
  if (hook) {
    hook();
    // Throwing instead of returning keeps the [[noreturn]] promise when the test hook lets the
    // process live.
    throw ProgramExit{};
  }
  std::fflush(nullptr);
  std::exit(exit_code);
}

void set_program_exit_hook(std::function<void()> hook) {
  std::lock_guard<std::mutex> l(mu());
  exit_hook() = std::move(hook);
}

}  // namespace hall
