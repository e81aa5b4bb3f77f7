// Renders every page of ConsoleWindow in every skin into build/screens/,
// with a few sample rows, for people to look at the layout. Not a pixel
// test: it checks only that each picture was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/ui/screenshot.h"
#include "platform/ui/skin.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/core/client_admin.h"
#include "server/core/console_shell.h"
#include "server/core/hall_server.h"
#include "server/goods/goods_service.h"
#include "server/goods/sales_window.h"
#include "server/songs/local_song_window.h"
#include "server/songs/song_applications_window.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/program_folder.h"

namespace hall::testing {
namespace {

using ConsoleScreens = ConsoleTest;

// Rows carry row image 8, as the request queue and the staff calls give it.
void add_row(ui::ListView& l, std::initializer_list<const char*> cells) {
  // The first cell becomes the row text, with image 8.
  int row = l.insert_row(-1, Text::from_utf8(*cells.begin()), 8);
  int col = 0;
  for (const char* c : cells) {
    // Column 0 was already filled by insert_row, so only the later cells are set, at their column
    // index.
    if (col > 0) l.set_cell(row, col, Text::from_utf8(c));
    ++col;
  }
}

// Fills lists, labels, combos and edit boxes on several pages, so the pictures show populated
// layouts. Every control name used must exist in the console window.
void fill_samples(ui::Window& w) {
  add_row(w.list("超级列表框1"), {"A012", "月亮代表我的心", "13:05:12", "192.168.1.12:50412", "B003"});
  add_row(w.list("超级列表框1"), {"B003", "童话", "13:06:40", "192.168.1.33:50877", ""});
  w.label("透明标签1").set_text("正在播放:A012点播的歌曲 月亮代表我的心"_gbk);
  for (auto* song : {"月亮代表我的心", "童话", "后来", "青花瓷"}) add_row(w.list("超级列表框10"), {song, "歌手"});
  add_row(w.list("超级列表框2"), {"A015", "192.168.1.15", "2026-12-12 13:07:51", "呼叫网管"});
  add_row(w.list("超级列表框2"), {"C020", "192.168.1.60", "2026-12-12 13:09:02", "呼叫服务员"});
  add_row(w.list("超级列表框8"), {"12时30分", "欢迎光临"});
  add_row(w.list("超级列表框9"), {"30", "请保管好随身物品", "12"});
  for (auto* name : {"欢迎光临", "请保管好随身物品"}) {
    w.combo("组合框6").add(Text::from_utf8(name));
    w.combo("组合框7").add(Text::from_utf8(name));
  }
  add_row(w.list("超级列表框7"), {"A012", "可乐", "3", "2", "瓶", "2026-12-12 13:10:00", "未处理"});
  w.edit("编辑框11").set_text("A012"_gbk);
  w.edit("编辑框12").set_text("可乐"_gbk);
  w.edit("编辑框13").set_text("3"_gbk);
  w.edit("编辑框14").set_text("2"_gbk);
  add_row(w.list("超级列表框5"), {"后来.mp3"});
  w.label("透明标签72").set_text("共有1歌曲"_gbk);
  add_row(w.list("超级列表框3"), {"D007"});
  add_row(w.list("超级列表框4"), {"新歌上传.mp3"});
}

// Each of the 4 skins is attached and each of the 7 pages is shot, giving 28 files such as
// console-3-goods-elegance.png.
TEST_F(ConsoleScreens, EveryPageInEverySkin) {
  start();
  ASSERT_FALSE(program_ended);
  fill_samples(win());
  std::filesystem::path out = build_root() / "screens";
  std::filesystem::create_directories(out);
  // Indexed by tab page, so the order must match the pages of 高级选择夹1.
  const char* pages[] = {"songs", "calls", "prompts", "goods", "settings", "library", "about"};
  for (const char* skin : {"skoh", "skinh", "elegance", "ouframe"}) {
    ui::skin_attach(folder() + "\\skin\\"_gbk + Text::from_gbk(skin) + ".she"_gbk);
    for (int page = 0; page < 7; ++page) {
      win().tabs("高级选择夹1").set_current_page(page);
      // Settles after the page switch, so the picture shows the new page laid out in the current
      // skin.
      ui::drive::settle();
      std::filesystem::path png =
          out / ("console-" + std::to_string(page) + "-" + pages[page] + "-" + skin + ".png");
      EXPECT_TRUE(ui::save_window_png(win(), png.string())) << png;
    }
  }
}

// The console's other windows, each in every skin.
TEST_F(ConsoleScreens, EveryManagementWindowInEverySkin) {
  start();
  ASSERT_FALSE(program_ended);
  std::filesystem::path out = build_root() / "screens";
  std::filesystem::create_directories(out);
  HallServer& s = server();
  // A non-modal window is shot once shown; a modal one from inside its run.
  struct Shot {
    const char* name;
    std::function<void(const std::function<void(ui::Window&)>&)> open;
  };
  // For windows that stay open after their call returns: settle, shoot, then destroy, so the next
  // skin opens a fresh one.
  auto shown = [](std::shared_ptr<ui::Window> w, const std::function<void(ui::Window&)>& shoot) {
    ui::drive::settle();
    shoot(*w);
    ui::window_destroy(*w);
  };
  auto modal = [](void (*open)(HallServer&), std::shared_ptr<ui::Window> (*current)(), HallServer& hs,
                  const std::function<void(ui::Window&)>& shoot) {
    // A modal open runs until its window goes, so the shot is queued before open is called. It
    // then runs inside the modal loop, finds the window through current(), shoots it and destroys
    // it.
    ui::drive::later([=] {
      ui::drive::settle();
      // If no modal window is current, nothing is shot, saved stays false and the EXPECT fails.
      if (auto w = current()) {
        shoot(*w);
        ui::window_destroy(*w);
      }
    });
    open(hs);
  };
  const Shot shots[] = {
      {"products", [&](auto shoot) { open_product_window(s); shown(s.product_window, shoot); }},
      {"sales", [&](auto shoot) { open_sales_window(s); shown(s.sales_window, shoot); }},
      {"numbering", [&](auto shoot) { shown(open_client_numbering_window(s), shoot); }},
      {"hide", [&](auto shoot) { shown(open_client_hide_window(s), shoot); }},
      {"title", [&](auto shoot) { shown(open_client_title_window(s), shoot); }},
      {"local-songs", [&](auto shoot) { modal(open_local_song_window, local_song_window, s, shoot); }},
      {"song-applications",
       [&](auto shoot) { modal(open_song_applications_window, song_applications_window, s, shoot); }},
  };
  // 4 skins times 7 shots makes 28 files named window-<name>-<skin>.png.
  for (const char* skin : {"skoh", "skinh", "elegance", "ouframe"}) {
    ui::skin_attach(folder() + "\\skin\\"_gbk + Text::from_gbk(skin) + ".she"_gbk);
    for (const Shot& shot : shots) {
      std::filesystem::path png = out / ("window-" + std::string(shot.name) + "-" + skin + ".png");
      // Stays false unless the callback ran and the PNG was written.
      bool saved = false;
      shot.open([&](ui::Window& w) { saved = ui::save_window_png(w, png.string()); });
      EXPECT_TRUE(saved) << png;
    }
  }
}

}  // namespace
}  // namespace hall::testing
