// The console's actions on a café's data after a year, each timed on the
// real console (offscreen, real clock, in this process), while two PCs ask
// from their own threads over TCP: the play list on the service port
// (8899) and the window title on 7988. For each action: how long until the
// window shows its result, and the longest any of those asks waited while
// it ran. Prints a table; asserts nothing about time.
//
// Opens the fixed ports: run it in a network namespace of its own.
//   unshare -n bash -c 'ip link set lo up;
//     QT_QPA_PLATFORM=offscreen build/tests/bench/console/bench_console'
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/sim_audio.h"
#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/testing/ui_driver.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "server/core/hall_server.h"
#include "server/goods/sales_window.h"
#include "server/songs/local_song_window.h"
#include "server/songs/song_applications_window.h"
#include "tests/bench/console/cafe_data.h"
#include "tests/bench/console/pc_poller.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_dir.h"

namespace console_bench {
namespace {

using hall::Text;
using hall::operator""_gbk;
namespace drive = hall::ui::drive;

// Converts a UTF-8 literal to the GBK bytes that the pollers send and match reply prefixes
// against.
std::string gbk(const char* utf8) { return Text::from_utf8(utf8).gbk(); }

// Times one console action per call and prints its table row. It keeps references to the server,
// the scripted dialogs and both pollers, so all four must outlive it.
class Bench {
 public:
  Bench(hall::HallServer& s, hall::ui::ScriptedDialogs& dialogs, PcPoller& plays, PcPoller& titles)
      : s_(s), dialogs_(dialogs), plays_(plays), titles_(titles) {}

  // Runs `act`, then the event loop until `done` holds (60 s at most), and
  // prints one row of the table.
  void measure(const char* action, const char* data, const std::function<void()>& act,
               const std::function<bool()>& done = [] { return true; }) {
    // This 0.3 s of event processing lets work queued by the previous row, or by the bench's own
    // setup, run before t0, so it lands in neither this row's time nor its gap.
    pump_for(0.3);  // what the bench itself did before (filling a file) is not the action's
    // The longest the user-interface thread was away from its events: the
    // gap between two ticks of a 1 ms timer.
    double longest_gap = 0, last_tick = now_s();
    QTimer tick;
    tick.setInterval(1);
    // Each timeout records the time since the previous tick, so a handler that holds the thread
    // for 400 ms shows up as a 400 ms gap even though the timer is set to 1 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] {
      double now = now_s();
      longest_gap = std::max(longest_gap, now - last_tick);
      last_tick = now;
    });
    tick.start();
    double t0 = now_s();
    // last_tick is reset to t0 so the first gap does not include creating and starting the timer.
    last_tick = t0;
    act();
    // pump_until returns false after 60 s; the row is still printed, with "not done in " before
    // its time.
    bool finished = pump_until(done, 60);
    double t1 = now_s();
    // The stretch from the last tick to t1 counts too: if the final tick fired at t0+2.000 s and
    // done first held at t0+2.350 s, that 350 ms is a gap.
    longest_gap = std::max(longest_gap, t1 - last_tick);
    tick.stop();
    // Asks still in flight at t1 get their answers here, so their waits end at a real answer time
    // rather than at the moment waits_between is called.
    pump_for(0.25);  // the asks still open get their answers
    // Both pollers are read for the same window [t0, t1], and an ask counts if it overlaps that
    // window at all, so one sent just before the action and answered during it is included.
    Waits p = plays_.waits_between(t0, t1), t = titles_.waits_between(t0, t1);
    std::printf("| %s | %s | %s%.0f | %.0f | %.0f | %.0f |\n", action, data, finished ? "" : "not done in ",
                (t1 - t0) * 1e3, p.worst_s * 1e3, t.worst_s * 1e3, longest_gap * 1e3);
    // With BENCH_WHEN set, stderr also gets the send time of each poller's worst ask relative to
    // t0, to place the stall within the action.
    if (std::getenv("BENCH_WHEN") != nullptr)
      std::fprintf(stderr, "  %s: worst play-list ask sent at +%.0f ms, title at +%.0f ms, of %.0f ms\n", action,
                   (p.worst_sent - t0) * 1e3, (t.worst_sent - t0) * 1e3, (t1 - t0) * 1e3);
    // Flushing after each row shows rows as they finish even when stdout is a pipe.
    std::fflush(stdout);
  }

  // The number of boxes shown so far: an action whose end is a box is done
  // once one more has been shown.
  size_t boxes() const { return dialogs_.boxes().size(); }
  // The returned check captures this Bench and the count taken before the action; it holds once
  // the scripted dialogs have recorded any box beyond that count.
  std::function<bool()> box_after(size_t before) const {
    return [this, before] { return dialogs_.boxes().size() > before; };
  }

  // Processes events in slices of at most 5 ms and tests `done` between them. After done holds,
  // one more slice lets work posted by the finishing step run before the caller reads the clock.
  static bool pump_until(const std::function<bool()>& done, double seconds) {
    double end = now_s() + seconds;
    while (!done()) {
      if (now_s() > end) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return true;
  }
  static void pump_for(double seconds) {
    // The condition never holds, so this always runs the full `seconds`; the false it returns is
    // ignored.
    pump_until([] { return false; }, seconds);
  }

 private:
  hall::HallServer& s_;
  hall::ui::ScriptedDialogs& dialogs_;
  PcPoller& plays_;
  PcPoller& titles_;
};

// The console's main window holds the menus, tabs and most of the lists driven below.
hall::ui::Window& console(hall::HallServer& s) { return s.win(); }

// The first delete removes 20,000 sales and add_sales puts 20,000 back before the whole-year
// delete, so both deletes start from 100,000 sales.
void sales_rows(Bench& b, hall::HallServer& s, const std::filesystem::path& folder, const CafeSize& size) {
  drive::choose(console(s).menu("商品设置").item("商品销售记录管理"));
  hall::ui::Window& w = *s.sales_window;
  // The window shows the result of every press (listings come in slices).
  auto totals_shown = [] { return !hall::sales_records_under_way(); };
  // With 365 days, range_days is 73. add_sales puts sale i on day i*365/100000, so days 0 to 72
  // hold sales 0 to 19,999: exactly 20,000.
  int range_days = size.sale_days / 5;  // a fifth of the year: 20,000 sales
  // Both date edits are set on every press, so each query and each delete uses only the dates
  // given to it.
  auto query = [&](const std::string& from, const std::string& to) {
    w.edit("编辑框1").set_text(Text::from_gbk(from));
    w.edit("编辑框2").set_text(Text::from_gbk(to));
    drive::click(w.button("按钮1"));
  };
  b.measure("sales: query a fifth of the year", "20,000 of 100,000 sales",
            [&] { query(day_text(0), day_text(range_days - 1)); }, totals_shown);
  b.measure("sales: query the whole year", "100,000 sales", [&] { query("2000-01-01", "2099-12-31"); },
            totals_shown);
  auto remove = [&](const std::string& from, const std::string& to) {
    w.edit("编辑框1").set_text(Text::from_gbk(from));
    w.edit("编辑框2").set_text(Text::from_gbk(to));
    drive::click(w.button("按钮2"));
  };
  // A delete ends with a box, so the count taken just before its measure marks when it is done.
  size_t before = b.boxes();
  b.measure("sales: delete a fifth of the year", "20,000 of 100,000 sales",
            [&] { remove(day_text(0), day_text(range_days - 1)); }, b.box_after(before));
  // The 20,000 refills are spread over the whole year (day i*365/20000), not over the deleted
  // fifth; the whole-year delete that follows removes them all anyway.
  add_sales(folder, 20000, size.sale_days);  // back to a year's 100,000
  before = b.boxes();
  b.measure("sales: delete the whole year", "100,000 sales", [&] { remove("2000-01-01", "2099-12-31"); },
            b.box_after(before));
  drive::click(w.button("按钮1"));
  hall::ui::window_destroy(w);
  Bench::pump_for(0.2);
}

void numbering_rows(Bench& b, hall::HallServer& s) {
  auto open = [&s] { drive::choose(console(s).menu("客户机设置").item("生成客户机序号")); };
  open();
  // The window is looked up only after open(), because the menu choice creates it.
  hall::ui::Window* w = s.numbering_window.get();
  w->edit("编辑框1").set_text("PC"_gbk);
  w->edit("编辑框2").set_text("1"_gbk);
  w->edit("编辑框3").set_text("10000"_gbk);
  b.measure("numbering: 生成", "10,000 names", [&] { drive::click(w->button("按钮1")); },
            [&] { return w->list("超级列表框1").row_count() == 10000; });
  size_t before = b.boxes();
  b.measure("numbering: 保存", "10,000 names", [&] { drive::click(w->button("按钮2")); }, b.box_after(before));
  hall::ui::window_destroy(*w);
  Bench::pump_for(0.2);
  // open is reused as the action. The done check tests numbering_window first, since the window
  // may not exist yet when the check first runs.
  b.measure("numbering: open", "10,000 names in sg.edb", open, [&s] {
    return s.numbering_window && s.numbering_window->list("超级列表框1").row_count() == 10000;
  });
  hall::ui::window_destroy(*s.numbering_window);
  Bench::pump_for(0.2);
}

void upload_rows(Bench& b, hall::HallServer& s, hall::ui::ScriptedDialogs& dialogs, int uploads,
                 const std::filesystem::path& folder) {
  hall::ui::Window& w = console(s);
  hall::ui::ListView& list = w.list("超级列表框4");
  auto page = [&](int p) { drive::select_tab(w.tabs("高级选择夹1"), p); };
  // The list counts as complete when it has `uploads` rows and 透明标签8 shows something other than
  // the page heading "用户上传歌曲管理".
  auto full_list_shown = [&, uploads] {
    return list.row_count() == uploads && !w.label("透明标签8").text().empty() &&
           w.label("透明标签8").text() != "用户上传歌曲管理"_gbk;
  };
  // Selecting tab 5 of 高级选择夹1 shows the page holding 超级列表框4.
  b.measure("uploaded songs: open the page", "2,000 uploads", [&] { page(5); }, full_list_shown);
  b.measure("uploaded songs: search", "2,000 uploads",
            [&] {
              w.edit("编辑框6").set_text("1"_gbk);
              drive::click(w.button("超级按钮19"));
            },
            [&] { return !w.label("透明标签9").text().empty(); });
  // Leaving the page and coming back relists it without the search filter, so rename and the moves
  // see all 2,000 rows; this wait is outside any measure.
  page(0);
  page(5);
  Bench::pump_until(full_list_shown, 30);
  size_t before = b.boxes();
  b.measure("uploaded songs: rename", "2,000 uploads",
            [&] {
              drive::click_row(list, 0);
              w.edit("编辑框10").set_text("改了名的歌.mp3"_gbk);
              drive::click(w.button("超级按钮16"));
            },
            b.box_after(before));
  // A click and a shift-click select rows 0 to half-1: with 2,000 uploads that is 1,000 rows. Done
  // needs both the list and the 上传歌曲 folder down to 1,000.
  int half = uploads / 2;
  b.measure("uploaded songs: move into the library", "1,000 of 2,000 selected",
            [&] {
              drive::click_row(list, 0);
              drive::click_row(list, half - 1, drive::Mod::shift);
              // answer_next is queued before the click, so the confirmation box the button raises
              // is answered yes without a wait.
              dialogs.answer_next(hall::ui::kYes);
              drive::click(w.button("超级按钮18"));
            },
            [&] { return list.row_count() == uploads - half && uploads_in(folder) == uploads - half; });
  b.measure("uploaded songs: delete", "1,000 of 1,000 selected",
            [&] {
              drive::click_row(list, 0);
              // The selection runs from row 0 to the current last row, so it depends on the move
              // above having finished; measure returns only after that or after 60 s.
              drive::click_row(list, list.row_count() - 1, drive::Mod::shift);
              dialogs.answer_next(hall::ui::kYes);
              drive::click(w.button("超级按钮17"));
            },
            [&] { return list.row_count() == 0 && uploads_in(folder) == 0; });
  // A café's 2,000 uploads moved at once.
  add_uploads(folder, uploads, "又上传");
  // The new uploads use the prefix "又上传", so their names differ from the first 2,000 "上传" files
  // that were moved into the library.
  page(0);
  page(5);
  Bench::pump_until(full_list_shown, 30);
  b.measure("uploaded songs: move all into the library", "2,000 of 2,000 selected",
            [&] {
              drive::click_row(list, 0);
              drive::click_row(list, uploads - 1, drive::Mod::shift);
              dialogs.answer_next(hall::ui::kYes);
              drive::click(w.button("超级按钮18"));
            },
            [&] { return list.row_count() == 0 && uploads_in(folder) == 0; });
  page(0);
}

// The console's library list once a refresh (or the start) has listed
// `songs` songs and the refresh button is back.
std::function<bool()> library_listed(hall::HallServer& s, int songs) {
  // Both conditions are read at each call: a list that was cleared and is only partly refilled
  // fails the count, and the refresh button must be enabled again.
  return [&s, songs] {
    return console(s).list("超级列表框10").row_count() == songs && !console(s).button("超级按钮28").disabled();
  };
}

// The same for a refresh still to come: `songs` rows put into the list
// from now on.
std::function<bool()> library_refilled(hall::HallServer& s, int songs) {
  // Counting starts when this is called, before the action, so a list that already holds `songs`
  // rows from the last refresh is not enough; at least `songs` new insertions are needed as well.
  std::shared_ptr<const int> inserted = drive::count_rows_inserted(console(s).list("超级列表框10"));
  return [&s, songs, inserted] {
    return *inserted >= songs && library_listed(s, songs)();
  };
}

// Each change made in the local song window refreshes the console's library, so the done checks
// wait for 超级列表框10 to be refilled with the new count.
void local_song_rows(Bench& b, hall::HallServer& s, hall::ui::ScriptedDialogs& dialogs, int songs,
                     const char* library) {
  std::shared_ptr<hall::ui::Window> w;
  auto open = [&] {
    w = hall::make_local_song_window(s);
    hall::ui::window_load(w, false);
  };
  // text_find is compared with 0 as "not found"; the check holds once the label contains
  // "服务端共有歌曲".
  auto counted = [&] { return w && hall::text_find(w->label("透明标签1").text(), "服务端共有歌曲"_gbk) != 0; };
  b.measure("local songs: open", library, open, counted);
  b.measure("local songs: search", "the same",
            [&] {
              w->edit("编辑框6").set_text("1"_gbk);
              drive::click(w->button("超级按钮19"));
            },
            [&] { return hall::text_find(w->label("透明标签1").text(), "共找到"_gbk) != 0; });
  // Destroying and reopening the window clears the search, so the rows clicked below index the
  // full list; the reopen is outside any measure.
  hall::ui::window_destroy(*w);
  open();
  Bench::pump_until(counted, 30);
  size_t before = b.boxes();
  b.measure("local songs: rename (refreshes the library)", "the same",
            [&] {
              drive::click_row(w->list("超级列表框4"), 3);
              w->edit("编辑框10").set_text("新名字的歌.mp3"_gbk);
              drive::click(w->button("超级按钮16"));
            },
            [&, before, refilled = library_refilled(s, songs)] { return b.boxes() > before && refilled(); });
  b.measure("local songs: delete one (refreshes the library)", "the same",
            [&] {
              drive::click_row(w->list("超级列表框4"), 5);
              dialogs.answer_next(hall::ui::kYes);
              drive::click(w->button("删除歌"));
            },
            library_refilled(s, songs - 1));
  // Rows 10 to 1009 are selected, which is 1,000 songs; with the one deleted before, the library
  // ends at songs - 1001.
  b.measure("local songs: delete 1,000 (refreshes the library)", "the same",
            [&] {
              drive::click_row(w->list("超级列表框4"), 10);
              drive::click_row(w->list("超级列表框4"), 1009, drive::Mod::shift);
              dialogs.answer_next(hall::ui::kYes);
              drive::click(w->button("删除歌"));
            },
            library_refilled(s, songs - 1001));
  hall::ui::window_destroy(*w);
  Bench::pump_for(0.2);
}

void application_rows(Bench& b, hall::ui::ScriptedDialogs& dialogs, const CafeSize& size) {
  std::shared_ptr<hall::ui::Window> w = hall::make_song_applications_window();
  hall::ui::ListView& list = w->list("超级列表框7");
  b.measure("song applications: open (all listed)", "5,000 applications",
            [&] { hall::ui::window_load(w, false); },
            [&] { return list.row_count() == size.applications; });
  // 5,000 applications over 50 days gives 100 per day. The filler puts application i on day
  // i*50/5000, so day 0, 2026-01-01, holds applications 0 to 99.
  int per_day = size.applications / size.application_days;
  b.measure("song applications: query by date", "5,000 applications",
            [&] {
              drive::pick_date(w->date("日期框1"), 2026, 1, 1);
              drive::click(w->button("超级按钮4"));
            },
            [&] { return list.row_count() == per_day; });
  b.measure("song applications: clear", "5,000 applications",
            [&] {
              dialogs.answer_next(hall::ui::kYes);
              drive::click(w->button("超级按钮2"));
            },
            [&] { return list.row_count() == 0; });
  hall::ui::window_destroy(*w);
}

// The product window opens with 1,000 rows. Add makes 1,001, edit keeps that number, and delete is
// done when the list is back to 1,000.
void product_rows(Bench& b, hall::HallServer& s, const CafeSize& size) {
  b.measure("products: open", "1,000 products with pictures",
            [&] { drive::choose(console(s).menu("商品设置").item("商品资料管理")); },
            [&] { return s.product_window && s.product_window->list("超级列表框1").row_count() == size.products; });
  hall::ui::Window& w = *s.product_window;
  size_t before = b.boxes();
  b.measure("products: add", "1,000 products",
            [&] {
              drive::click_toolbar(w.toolbar("工具条1"), 7);
              w.edit("编辑框1").set_text("新来的商品"_gbk);
              w.edit("编辑框2").set_text("5"_gbk);
              drive::click(w.button("按钮3"));
            },
            b.box_after(before));
  before = b.boxes();
  b.measure("products: edit", "1,001 products",
            [&] {
              drive::click_toolbar(w.toolbar("工具条1"), 0);
              drive::double_click_row(w.list("超级列表框1"), 10);
              w.edit("编辑框2").set_text("6"_gbk);
              drive::click(w.button("按钮4"));
            },
            b.box_after(before));
  b.measure("products: delete", "1,001 products",
            [&] {
              drive::click_toolbar(w.toolbar("工具条1"), 0);
              drive::click_row(w.list("超级列表框1"), 20);
              drive::choose(w.menu("菜单").item("删除此商品信息"));
            },
            [&] { return w.list("超级列表框1").row_count() == size.products; });
  hall::ui::window_destroy(w);
  Bench::pump_for(0.2);
}

void blacklist_rows(Bench& b, hall::HallServer& s, hall::SimAudioBackend& audio) {
  hall::ui::Window& w = console(s);
  // Two of the console's own requests: the second waits in the queue.
  for (int row : {0, 1}) {
    audio.set_length(w.list("超级列表框10").cell(row, 0).to_utf8(), 600000);
    drive::double_click_row(w.list("超级列表框10"), row);
  }
  // This lets both requests reach the queue list before the box count is taken.
  Bench::pump_for(0.3);
  size_t before = b.boxes();
  b.measure("blacklist: add", "1,000 names",
            [&] {
              hall::ui::ListView& queue = w.list("超级列表框1");
              drive::click_row(queue, queue.row_count() - 1);
              drive::choose(w.menu("菜单").item("此机加入黑名单"));
            },
            b.box_after(before));
  before = b.boxes();
  // The filler put 1,000 names in edb.edb and the add made 1,001; row 7 of 超级列表框3 is removed
  // through 菜单四.
  b.measure("blacklist: delete", "1,001 names",
            [&] {
              drive::click_row(w.list("超级列表框3"), 7);
              drive::choose(w.menu("菜单四").item("删除此机"));
            },
            b.box_after(before));
}

// One kind of prompt: delete one (a box ends it), add one back, delete all.
struct PromptButtons {
  // kind is the prefix of each row's action text; list, delete_one and delete_all name widgets on
  // the console window.
  const char* kind;
  const char* list;
  const char* delete_one;
  const char* delete_all;
  std::function<void()> add;  // chooses what to add and presses the add button
};

// Each kind starts from the filler's 50 prompts. Delete one leaves 49, add brings the list back to
// 50, and delete all empties it, which is why the data column reads 50, 49, 50.
void prompt_rows(Bench& b, hall::HallServer& s, hall::ui::ScriptedDialogs& dialogs) {
  hall::ui::Window& w = console(s);
  const PromptButtons kinds[] = {
      {"daily prompts", "超级列表框8", "超级按钮3", "超级按钮1",
       [&w] {
         w.combo("组合框4").set_current(23);
         w.combo("组合框5").set_current(59);
         drive::click(w.button("超级按钮2"));
       }},
      {"interval prompts", "超级列表框9", "超级按钮5", "超级按钮6",
       [&w] {
         w.edit("编辑框8").set_text("7"_gbk);
         drive::click(w.button("超级按钮7"));
       }},
  };
  for (const PromptButtons& k : kinds) {
    hall::ui::ListView& list = w.list(k.list);
    size_t before = b.boxes();
    // The action text is a temporary std::string whose c_str() stays valid for the whole measure
    // call, which only prints it.
    b.measure((std::string(k.kind) + ": delete one").c_str(), "50 prompts",
              [&] {
                drive::click_row(list, 3);
                drive::click(w.button(k.delete_one));
              },
              b.box_after(before));
    b.measure((std::string(k.kind) + ": add").c_str(), "49 prompts", k.add, [&] { return list.row_count() == 50; });
    b.measure((std::string(k.kind) + ": delete all").c_str(), "50 prompts",
              [&] {
                dialogs.answer_next(hall::ui::kYes);
                drive::click(w.button(k.delete_all));
              },
              [&] { return list.row_count() == 0; });
  }
}

// Builds and fills the program folder and starts the console, then waits for its start-up library
// scan. Only after that does it start the two pollers and run the rows, optionally of one part
// only, before tearing the server down.
int run() {
  hall::ui::ensure_app();
  hall::testing::TempDir dir;
  std::filesystem::path folder = dir.path();
  hall::testing::make_program_folder(folder);
  CafeSize size;
  std::fprintf(stderr, "filling the program folder...\n");
  // fill_cafe has already printed its reason on stderr.
  if (!fill_cafe(folder, size)) return 1;
  // The program folder is set before the server is made, so the console reads the filled data.
  hall::set_program_dir(Text::from_utf8(folder.string()));
  auto audio = hall::use_sim_audio();
  hall::ui::ScriptedDialogs dialogs;

  auto server = std::make_unique<hall::HallServer>();
  hall::HallServer& s = *server;
  s.create_console();
  hall::open_start_window([&s] { hall::ui::window_load(s.console, false); });
  // The start-up scan lists the library before the measures begin.
  Bench::pump_until(library_listed(s, size.songs), 60);

  // Each poller asks again 5 ms after an answer. The play list uses the same text as request and
  // reply tag; the title request is "发个标题", answered by a message starting "标题来了".
  PcPoller plays(8899, gbk("播放列表"), gbk("播放列表"), 0.005);
  PcPoller titles(7988, gbk("发个标题"), gbk("标题来了"), 0.005);
  plays.start();
  titles.start();
  // Both pollers must have had an answer within 10 s; otherwise the ports are taken or not served,
  // and no row would mean anything.
  if (!Bench::pump_until([&] { return plays.answering() && titles.answering(); }, 10)) {
    std::fprintf(stderr, "the hall does not answer on 8899 and 7988 (run it in its own namespace)\n");
    return 1;
  }
  Bench b(s, dialogs, plays, titles);
  std::printf("| action | data | time (ms) | worst play-list wait, 8899 (ms) | worst title wait, 7988 (ms) | "
              "longest the console's thread was away (ms) |\n|---|---|---|---|---|---|\n");
  // BENCH_ONLY=sales (say) runs the rows of one window only.
  const char* only_env = std::getenv("BENCH_ONLY");
  std::string only = only_env != nullptr ? only_env : "";
  auto runs = [&only](const char* part) { return only.empty() || only == part; };
  // The idle row's check captures a deadline 1 s after it is built, giving a baseline of waits and
  // gaps with no action.
  b.measure("nothing (the hall idle for 1 s)", "-", [] {}, [t = now_s() + 1] { return now_s() > t; });
  if (runs("sales")) sales_rows(b, s, folder, size);
  if (runs("numbering")) numbering_rows(b, s);
  if (runs("uploads")) upload_rows(b, s, dialogs, size.uploads, folder);
  // The moved uploads, once refreshed.
  int songs = size.songs + (runs("uploads") ? size.uploads / 2 + size.uploads : 0);
  char library[64];
  // When the upload rows run, songs is 20,000 + 1,000 + 2,000 = 23,000, printed as "23,000 songs"
  // from 23 and 000.
  std::snprintf(library, sizeof library, "%d,%03d songs", songs / 1000, songs % 1000);
  if (runs("songs")) {
    // The refresh check is built before the click, so it waits for 23,000 new rows rather than for
    // the rows already shown.
    b.measure("song catalogue: refresh", library, [&] { drive::click(console(s).button("超级按钮28")); },
              library_refilled(s, songs));
    local_song_rows(b, s, dialogs, songs, library);
  }
  if (runs("applications")) application_rows(b, dialogs, size);
  if (runs("products")) product_rows(b, s, size);
  if (runs("blacklist")) blacklist_rows(b, s, *audio);
  if (runs("prompts")) prompt_rows(b, s, dialogs);
  // The server is destroyed while the simulated audio backend is still set; only then is the
  // backend cleared.
  server.reset();
  hall::set_audio_backend(nullptr);
  return 0;
}

}  // namespace
}  // namespace console_bench

int main() { return console_bench::run(); }
