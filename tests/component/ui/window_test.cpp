// Window life and events: created, query close, destroyed, resized, first
// activated, modal loading, menus and popup menus, run-to-completion.
#include <string>
#include <vector>

#include "platform/events/dispatch.h"
#include "tests/component/ui/ui_fixture.h"

namespace hall::ui::testing {
namespace {

// Two buttons and three menus. The third menu's trailing false keeps it out of the menu bar, which
// must show only two actions, so it serves only as a popup. The nested item also carries the
// designer name "item_black", which item lookup accepts besides its caption.
WindowSpec console_like() {
  WindowSpec s;
  s.name = "ConsoleWindow";
  s.caption = "Quivelt网吧大厅语音系统-2.0"_gbk;
  s.left = 50;
  s.top = 50;
  s.width = 788;
  s.height = 517;
  s.menus = {
      {"功能菜单", "&F功能菜单"_gbk, {{"大厅点歌"_gbk}, {}, {"退出软件"_gbk}}},
      {"皮肤选择", "&S皮肤选择"_gbk, {{"默认风格"_gbk}, {"更多"_gbk, {{"很黑很黑"_gbk, {}, "item_black"}}}}},
      {"菜单一", "菜单一"_gbk, {{"显示"_gbk}, {"退出"_gbk}}, false},
  };
  s.controls = {ControlSpec{Kind::PushButton, "按钮1", 10, 10, 80, 24, "按钮"_gbk},
                ControlSpec{Kind::PushButton, "按钮2", 100, 10, 80, 24, "按钮"_gbk}};
  return s;
}

class WindowTest : public UiTest {};

TEST_F(WindowTest, CreatedRunsOnceOnLoadAndDesignedGeometryHolds) {
  // Created directly rather than through open() so on_created can be set before the first load;
  // the window is pushed into windows_ by hand so the fixture still destroys it.
  auto w = Window::create(console_like());
  int created = 0;
  w->on_created = [&] { ++created; };
  EXPECT_FALSE(w->visible());
  window_load(w, false);
  window_load(w, false);  // already shown: brought forward only
  drive::settle();
  windows_.push_back(w);
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(w->visible());
  EXPECT_EQ(w->caption(), "Quivelt网吧大厅语音系统-2.0"_gbk);
  EXPECT_EQ(w->width(), 788);
  EXPECT_EQ(w->height(), 517);
  // The designed size is only a start: a later resize shows at once in height().
  w->resize(788, 513);
  EXPECT_EQ(w->height(), 513);
}

TEST_F(WindowTest, QueryCloseZeroRefusesOtherwiseTheWindowIsDestroyed) {
  auto w = open(console_like());
  int answer = 0, asked = 0, destroyed = 0;
  // The handler returns answer by reference, so the first close sees 0 and is refused, leaving the
  // window visible, and the second sees 1 and destroys it.
  w->on_query_close = [&] { ++asked; return answer; };
  w->on_destroyed = [&] { ++destroyed; };
  drive::close(*w);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(w->destroyed());
  EXPECT_TRUE(w->visible());
  answer = 1;
  drive::close(*w);
  drive::settle();
  EXPECT_TRUE(w->destroyed());
  EXPECT_EQ(destroyed, 1);
  // The shared_ptr handle is still held here, but its Qt widget is gone and reads null.
  EXPECT_EQ(w->qt_widget(), nullptr);
  // The handle outlives the window: operations do nothing, reads are empty.
  w->button("按钮1").set_text("x"_gbk);
  EXPECT_EQ(w->button("按钮1").text(), Text());
  EXPECT_FALSE(w->button("按钮1").alive());
  w->menu("菜单一").popup(0, 0);
  w->menu("菜单一").item("显示").set_disabled(true);
  EXPECT_FALSE(w->menu("菜单一").shown());
}

TEST_F(WindowTest, WindowDestroyDoesNotAsk) {
  auto w = open(console_like());
  int asked = 0, destroyed = 0;
  w->on_query_close = [&] { ++asked; return 0; };
  w->on_destroyed = [&] { ++destroyed; };
  // The second call finds the window already destroyed: on_destroyed fires once in all, and query
  // close is never asked.
  window_destroy(*w);
  window_destroy(*w);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(WindowTest, CloseWhileAHandlerRunsIsAskedWhenItEnds) {
  auto w = open(console_like());
  std::vector<std::string> log;
  w->on_query_close = [&] { log.push_back("query"); return 1; };
  w->button("按钮1").on_click = [&] {
    log.push_back("click start");
    drive::close(*w);  // the user closes while the handler still runs
    log.push_back("click end");
  };
  drive::click(w->button("按钮1"));
  drive::settle();
  // The close is held back until the click handler returns, so "query" comes after "click end" and
  // the window is then destroyed.
  EXPECT_EQ(log, (std::vector<std::string>{"click start", "click end", "query"}));
  EXPECT_TRUE(w->destroyed());
}

TEST_F(WindowTest, EventsDuringAHandlerRunAfterIt) {
  auto w = open(console_like());
  std::vector<std::string> log;
  w->button("按钮2").on_click = [&] { log.push_back("second"); };
  w->button("按钮1").on_click = [&] {
    log.push_back("first start");
    // This click is queued, not run inside the first handler; by the time the outer drive::click
    // returns it has run, after "first end".
    drive::click(w->button("按钮2"));
    log.push_back("first end");
  };
  drive::click(w->button("按钮1"));
  EXPECT_EQ(log, (std::vector<std::string>{"first start", "first end", "second"}));
}

TEST_F(WindowTest, MinimiseRaisesResizedWithStateTwoAndFirstActivationOnce) {
  auto w = Window::create(console_like());
  windows_.push_back(w);
  int activated = 0;
  std::vector<int> states;
  w->on_first_activated = [&] { ++activated; };
  // Records window_state at each resize; minimising must leave kMinimised as the last recorded
  // state.
  w->on_resized = [&] { states.push_back(w->window_state()); };
  window_load(w, false);
  drive::settle();
  drive::minimise(*w);
  drive::settle();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), kMinimised);
  // Restoring state and visibility reactivates the window, yet on_first_activated must stay at one
  // call.
  w->set_window_state(kNormal);
  w->set_visible(true);
  drive::settle();
  EXPECT_EQ(w->window_state(), kNormal);
  EXPECT_EQ(activated, 1);
}

TEST_F(WindowTest, ModalLoadReturnsWhenTheWindowIsDestroyedAndOthersGoOn) {
  auto console = open(console_like());
  std::vector<std::string> log;
  console->button("按钮2").on_click = [&] { log.push_back("console served"); };
  console->button("按钮1").on_click = [&] {
    WindowSpec s;
    s.name = "SongApplicationWindow";
    s.caption = "申请加歌管理:"_gbk;
    s.controls = {ControlSpec{Kind::ImageButton, "超级按钮1", 10, 10, 80, 24, "关闭"_gbk}};
    auto dialog = Window::create(s);
    dialog->on_created = [&] { log.push_back("dialog created"); };
    dialog->on_destroyed = [&] { log.push_back("dialog destroyed"); };
    // The lambdas capture the raw pointer d by value; dialog itself is a local of this click
    // handler and lives until window_load returns.
    Window* d = dialog.get();
    dialog->button("超级按钮1").on_click = [&, d] { window_destroy(*d); };
    // Scheduled to run once the modal loop serves events; window_load(dialog, true) does not
    // return until the dialog is destroyed, so nothing after it could close the dialog.
    drive::later([&, d] {
      // While the modal window is up, the console's own events still run.
      drive::click(console->button("按钮2"));
      drive::click(d->button("超级按钮1"));
    });
    // Modal load: returns only after the dialog's destruction, which is why "load returned" is
    // logged last, after the console's own click was served.
    window_load(dialog, true);
    log.push_back("load returned");
  };
  drive::click(console->button("按钮1"));
  EXPECT_EQ(log, (std::vector<std::string>{"dialog created", "console served", "dialog destroyed",
                                           "load returned"}));
}

TEST_F(WindowTest, MenuBarItemsSubMenusAndAccessKeys) {
  auto w = open(console_like());
  std::vector<std::string> chosen;
  w->menu("功能菜单").item("退出软件").on_chosen = [&] { chosen.push_back("exit"); };
  w->menu("皮肤选择").item("很黑很黑").on_chosen = [&] { chosen.push_back("black"); };
  drive::choose(w->menu("功能菜单").item("退出软件"));
  drive::choose(w->menu("皮肤选择").item("item_black"));  // by designer name too
  EXPECT_EQ(chosen, (std::vector<std::string>{"exit", "black"}));
  // The window's widget is a QMainWindow, so its real menu bar can be checked.
  auto* bar = static_cast<QMainWindow*>(w->qt_widget())->menuBar();
  QList<QAction*> top = bar->actions();
  ASSERT_EQ(top.size(), 2);  // the popup menu stays out of the bar
  EXPECT_EQ(top[0]->text(), QString::fromUtf8("&F功能菜单"));
  // An unknown caption throws std::out_of_range rather than returning an empty item.
  EXPECT_THROW(w->menu("功能菜单").item("没有"), std::out_of_range);
  w->menu("功能菜单").item("退出软件").set_disabled(true);
  // A disabled item runs no handler: chosen stays at its two entries.
  drive::choose(w->menu("功能菜单").item("退出软件"));
  EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(WindowTest, PopupMenuShowsAtTheMouseAndItsItemRunsLater) {
  auto w = open(console_like());
  int shown = 0;
  w->menu("菜单一").item("显示").on_chosen = [&] { ++shown; };
  // Pops the popup-only menu at the mouse position; after settle it is the window's shown popup.
  w->menu_popup("菜单一", mouse_x(), mouse_y());
  drive::settle();
  EXPECT_TRUE(w->menu("菜单一").shown());
  EXPECT_EQ(drive::shown_popup(*w), &w->menu("菜单一"));
  drive::choose(w->menu("菜单一").item("显示"));
  EXPECT_EQ(shown, 1);
  // Closes the popup through its QMenu; the screen size read must be positive.
  w->menu("菜单一").qt_menu()->close();
  EXPECT_GT(screen_width(), 0);
  EXPECT_GT(screen_height(), 0);
}

}  // namespace
}  // namespace hall::ui::testing
