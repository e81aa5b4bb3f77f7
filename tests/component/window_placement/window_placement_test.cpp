// A person can reach every control of every window of the server and the
// clients, in every skin: each control lies inside what holds it and every
// toolbar button shows, at the designed size and maximised (a toolbar that
// is too narrow hides its last buttons without a word).
#include <gtest/gtest.h>

#include "clients/callbell/call_bell_window.h"
#include "clients/clientsetup/client_setup_window.h"
#include "clients/shopmenu/shop_menu_window.h"
#include "clients/songdesk/prompt_popup.h"
#include "clients/songdesk/song_desk_window.h"
#include "platform/ui/skin.h"
#include "platform/ui/testing/placement_check.h"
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

using WindowPlacement = ConsoleTest;

// An ended start-up stops the test before any window is built.
TEST_F(WindowPlacement, EveryControlAndToolbarButtonIsReachableInEverySkin) {
  start();
  ASSERT_FALSE(program_ended);
  // The name labels failures; the shared_ptr is what window_load and the factories deal in.
  struct Shown {
    const char* name;
    std::shared_ptr<ui::Window> window;
  };
  // Twelve windows besides the console. The local song window is built against the running server.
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
  // Lists the names of the controls out of reach, empty when all fit; where names the window, skin
  // and state.
  auto check = [](ui::Window& w, const std::string& where) {
    EXPECT_EQ(ui::seen::controls_out_of_reach(w), std::vector<std::string>{}) << where;
  };
  // Each skin is attached over the one before. Four skins times two states make eight passes over
  // thirteen windows; the unskinned look is not checked here.
  for (const char* skin : {"skoh", "skinh", "elegance", "ouframe"}) {
    ASSERT_TRUE(ui::skin_attach(folder() + "\\skin\\"_gbk + Text::from_gbk(skin) + ".she"_gbk)) << skin;
    for (int state : {ui::kNormal, ui::kMaximised}) {
      // For example " in skinh, maximised", or " in skoh" at the designed size.
      std::string how = std::string(" in ") + skin + (state == ui::kMaximised ? ", maximised" : "");
      // The console and every window change state before settle, so a single settle lays them all
      // out before checking.
      win().set_window_state(state);
      for (auto& w : windows) w.window->set_window_state(state);
      ui::drive::settle();
      check(win(), "ConsoleWindow" + how);
      for (auto& w : windows) check(*w.window, w.name + how);
    }
  }
  // Every window is destroyed only after all skins and states have been checked.
  for (auto& w : windows) ui::window_destroy(*w.window);
}

}  // namespace
}  // namespace hall::testing
