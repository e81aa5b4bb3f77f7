// Every image button and toolbar button of every window of the server and
// the clients shows a built-in picture, with its caption as the tooltip.
#include <gtest/gtest.h>

#include "clients/callbell/call_bell_window.h"
#include "clients/clientsetup/client_setup_window.h"
#include "clients/shopmenu/shop_menu_window.h"
#include "clients/songdesk/prompt_popup.h"
#include "clients/songdesk/song_desk_window.h"
#include "platform/ui/testing/picture_check.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/core/client_look_windows.h"
#include "server/core/client_numbering_window.h"
#include "server/goods/product_window_layout.h"
#include "server/goods/sales_window.h"
#include "server/songs/local_song_window.h"
#include "server/songs/song_applications_window.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {
namespace {

using WindowPictures = ConsoleTest;

TEST_F(WindowPictures, EveryImageButtonAndToolbarButtonShowsAPicture) {
  start();
  ASSERT_FALSE(program_ended);
  struct Shown {
    const char* name;
    std::shared_ptr<ui::Window> window;
  };
  std::vector<Shown> windows = {
      {"LocalSongWindow", make_local_song_window(server())},
      {"SongApplicationWindow", make_song_applications_window()},
      {"ProductWindow", ui::Window::create(product_window_spec())},
      {"SalesWindow", ui::Window::create(sales_window_spec())},
      {"ClientNumberingWindow", ui::Window::create(client_numbering_window_spec())},
      {"ClientHideWindow", ui::Window::create(client_hide_window_spec())},
      {"ClientTitleWindow", ui::Window::create(client_title_window_spec())},
      {"CallBellWindow", ui::Window::create(callbell::call_bell_window_spec())},
      {"ClientSetupWindow", ui::Window::create(clientsetup::client_setup_window_spec())},
      {"ShopMenuWindow", ui::Window::create(shopmenu::shop_menu_window_spec())},
      {"SongDeskWindow", ui::Window::create(songdesk::song_desk_window_spec())},
      {"PromptPopup", ui::Window::create(songdesk::prompt_popup_spec())},
  };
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

}  // namespace
}  // namespace hall::testing
