/*
 * Builds, in one list, the server windows other than the console and the client windows, each
 * paired with a label that failure messages print, so a check can loop over all of them. Most come
 * from their spec tables through ui::Window::create. The local song window is built by
 * make_local_song_window from the running server, and the song applications window comes from its
 * own factory. Callers load these windows, check them and destroy them.
 */
#pragma once
// Every window of the server besides its console, and every window of the
// clients, built from their tables, for checks that look at each one.
#include <memory>
#include <vector>

#include "clients/callbell/call_bell_window.h"
#include "clients/clientsetup/client_setup_window.h"
#include "clients/shopmenu/shop_menu_window.h"
#include "clients/songdesk/prompt_popup.h"
#include "clients/songdesk/song_desk_window.h"
#include "server/core/client_look_windows.h"
#include "server/core/client_numbering_window.h"
#include "server/core/hall_server.h"
#include "server/goods/product_window_layout.h"
#include "server/goods/sales_window.h"
#include "server/songs/local_song_window.h"
#include "server/songs/song_applications_window.h"

namespace hall::testing {

// The name is only a label for failure messages; because the window is held by shared_ptr, copies
// of an entry point to the same window.
struct NamedWindow {
  const char* name;
  std::shared_ptr<ui::Window> window;
};

// Each call builds a new set of twelve windows, so two calls give two separate sets. The local
// song window needs a started server.
inline std::vector<NamedWindow> every_window_but_the_console(HallServer& server) {
  return {
      {"LocalSongWindow", make_local_song_window(server)},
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
}

}  // namespace hall::testing
