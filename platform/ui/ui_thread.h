#pragma once
// The user-interface thread. Widgets are touched only there: a control
// operation called from a worker thread is carried over to it. Writes are
// posted and the worker goes on; reads wait for the answer. Posts keep their
// order, so a worker's read sees its own earlier writes.
#include <functional>

namespace hall::ui {

// Makes sure a QApplication exists (tests and tools that start without one),
// that a CJK font is known, so Chinese text never draws as boxes, and that
// Qt's own texts are its Chinese ones (qtbase_zh_CN), whatever the locale.
void ensure_app();

bool on_ui_thread();
// Runs `fn` on the user-interface thread: at once when called there,
// otherwise posted (the caller does not wait).
void run_write(std::function<void()> fn);
// Runs `fn` on the user-interface thread and waits for it.
void run_read(const std::function<void()>& fn);

template <class R, class F>
R read_on_ui(F&& f) {
  R r{};
  run_read([&] { r = f(); });
  return r;
}

}  // namespace hall::ui
