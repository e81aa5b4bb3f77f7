// A person can reach every control of every window of the server and the
// clients, in every skin: each control lies inside what holds it and every
// toolbar button shows, at the designed size and maximised (a toolbar that
// is too narrow hides its last buttons without a word).
#include <gtest/gtest.h>

#include "platform/ui/skin.h"
#include "platform/ui/testing/placement_check.h"
#include "platform/ui/testing/ui_driver.h"
#include "tests/component/window_pictures/every_window.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {
namespace {

using WindowPlacement = ConsoleTest;

TEST_F(WindowPlacement, EveryControlAndToolbarButtonIsReachableInEverySkin) {
  start();
  ASSERT_FALSE(program_ended);
  std::vector<NamedWindow> windows = every_window_but_the_console(server());
  for (auto& w : windows) ui::window_load(w.window, false);
  auto check = [](ui::Window& w, const std::string& where) {
    EXPECT_EQ(ui::seen::controls_out_of_reach(w), std::vector<std::string>{}) << where;
  };
  for (const char* skin : {"skoh", "skinh", "elegance", "ouframe"}) {
    ASSERT_TRUE(ui::skin_attach(folder() + "\\skin\\"_gbk + Text::from_gbk(skin) + ".she"_gbk)) << skin;
    for (int state : {ui::kNormal, ui::kMaximised}) {
      std::string how = std::string(" in ") + skin + (state == ui::kMaximised ? ", maximised" : "");
      win().set_window_state(state);
      for (auto& w : windows) w.window->set_window_state(state);
      ui::drive::settle();
      check(win(), "ConsoleWindow" + how);
      for (auto& w : windows) check(*w.window, w.name + how);
    }
  }
  for (auto& w : windows) ui::window_destroy(*w.window);
}

}  // namespace
}  // namespace hall::testing
