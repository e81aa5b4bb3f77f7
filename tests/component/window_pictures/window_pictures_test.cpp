// Every image button and toolbar button of every window of the server and
// the clients shows a built-in picture, with its caption as the tooltip.
#include <gtest/gtest.h>

#include "platform/ui/skin.h"
#include "platform/ui/testing/picture_check.h"
#include "platform/ui/testing/ui_driver.h"
#include "tests/component/window_pictures/every_window.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {
namespace {

using WindowPictures = ConsoleTest;

TEST_F(WindowPictures, EveryImageButtonAndToolbarButtonShowsAPicture) {
  start();
  ASSERT_FALSE(program_ended);
  std::vector<NamedWindow> windows = every_window_but_the_console(server());
  for (auto& w : windows) ui::window_load(w.window, false);
  ui::drive::settle();

  int looked_at = 0, count = 0;
  EXPECT_EQ(ui::seen::buttons_without_pictures(win(), &count), std::vector<std::string>{}) << "ConsoleWindow";
  EXPECT_GE(count, 27) << "ConsoleWindow";
  looked_at += count;
  for (auto& w : windows) {
    EXPECT_EQ(ui::seen::buttons_without_pictures(*w.window, &count), std::vector<std::string>{}) << w.name;
    looked_at += count;
  }
  // 27 image buttons on the console, 3 + 4 on the song windows, 2 on
  // callbell and 10 on songdesk; 8 + 7 toolbar buttons of the goods windows.
  EXPECT_GE(looked_at, 27 + 7 + 2 + 10 + 8 + 7);
  for (auto& w : windows) ui::window_destroy(*w.window);
  ui::drive::settle();
}

// A picture never takes the place of the word: where both do not fit, the
// caption shows (删除 and 移入歌库 on the 歌曲管理 page as much as 改名).
TEST_F(WindowPictures, EveryImageButtonShowsItsCaption) {
  start();
  std::vector<NamedWindow> windows = every_window_but_the_console(server());
  for (auto& w : windows) ui::window_load(w.window, false);
  ui::drive::settle();
  for (const char* skin : {"", "skoh", "skinh", "elegance", "ouframe"}) {
    if (*skin) {
      ASSERT_TRUE(ui::skin_attach(folder() + "\\skin\\"_gbk + Text::from_gbk(skin) + ".she"_gbk)) << skin;
    }
    ui::drive::settle();
    EXPECT_EQ(ui::seen::buttons_without_their_caption(win()), std::vector<std::string>{}) << "ConsoleWindow " << skin;
    for (auto& w : windows)
      EXPECT_EQ(ui::seen::buttons_without_their_caption(*w.window), std::vector<std::string>{}) << w.name << " " << skin;
  }
  for (auto& w : windows) ui::window_destroy(*w.window);
  ui::drive::settle();
}

}  // namespace
}  // namespace hall::testing
