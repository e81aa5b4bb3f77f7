#include "platform/events/dispatch.h"

#include "platform/events/program_life.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace hall {
namespace {

// Touched from the user-interface thread only: other threads post first.
struct DispatchState {
  int running = 0;                 // handlers on the stack that hold the thread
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
    // A handler never takes the program down with it; a handler that ends
    // the program in a test (program_exit) stops here too.
    report_handler_failure(std::current_exception());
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

bool on_ui_thread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || app->thread() == QThread::currentThread();
}

void post_to_ui_thread(std::function<void()> work) {
  if (on_ui_thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

bool handler_running() { return state().running > 0; }

void report_handler_failure(std::exception_ptr failure) {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(failure);
  } catch (const ProgramExit&) {
    return;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  const QString program = QCoreApplication::instance() ? QCoreApplication::applicationName()
                                                       : QStringLiteral("hall");
  std::fprintf(stderr, "%s: 处理事件出错: %s\n", program.toUtf8().constData(), what.c_str());
  std::fflush(stderr);
}

void deliver(std::function<void()> handler) {
  if (!on_ui_thread()) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [h = std::move(handler)]() mutable { deliver(std::move(h)); },
        Qt::QueuedConnection);
    return;
  }
  DispatchState& s = state();
  if (s.running > 0) {
    s.pending.push_back(std::move(handler));
    return;
  }
  run_one(handler);
  drain();
}

void deliver_later(std::function<void()> handler) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    deliver(std::move(handler));
    return;
  }
  QMetaObject::invokeMethod(
      app, [h = std::move(handler)]() mutable { deliver(std::move(h)); }, Qt::QueuedConnection);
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
  drain();  // only runs when the dialog was opened outside any handler
}

}  // namespace hall
