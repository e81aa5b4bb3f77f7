/*
 * Gives each UI test a running application and records every window it loads. The destructor
 * destroys any window still alive, settles the pending events and clears the application style
 * sheet, so the next test starts with no windows and no style.
 */
#pragma once
// A QApplication, scripted dialogs and a loaded window for each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/testing/demo_window.h"
#include "platform/ui/testing/ui_driver.h"
#include "platform/ui/window.h"

namespace hall::ui::testing {

class UiTest : public ::testing::Test {
 protected:
  UiTest() { ensure_app(); }
  ~UiTest() override {
    for (auto& w : windows_) {
      // A test may already have destroyed its own window, so only live ones are destroyed here.
      if (!w->destroyed()) window_destroy(*w);
    }
    drive::settle();
    qApp->setStyleSheet(QString());
  }
  // Builds and shows a window (non-modal).
  std::shared_ptr<Window> open(const WindowSpec& spec) {
    auto w = Window::create(spec);
    window_load(w, false);
    drive::settle();
    windows_.push_back(w);
    return w;
  }
  // Wraps one control in a fixed 500 by 400 window, for tests that need a single control.
  WindowSpec one(ControlSpec c) {
    WindowSpec s;
    s.name = "TestWindow";
    s.caption = "测试"_gbk;
    s.width = 500;
    s.height = 400;
    s.controls.push_back(std::move(c));
    return s;
  }

  ScriptedDialogs dialogs;
  std::vector<std::shared_ptr<Window>> windows_;
};

}  // namespace hall::ui::testing
