// The console's frame: design, menus, pages, tray, exit question, skins,
// list popups.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/events/program_life.h"
#include "platform/ui/skin.h"
#include "platform/ui/testing/ui_driver.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {
namespace {

namespace drive = ui::drive;

// Starts the console for every test and stops at once if start-up ended the program. Menus, pages
// and lists are reached through win().
class Shell : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    start();
    ASSERT_FALSE(program_ended);
  }
  ui::MenuItem& item(const char* menu, const char* caption) { return win().menu(menu).item(caption); }
  // Closes any of the ten popup menus still shown, so a later shown() check cannot see an earlier
  // popup.
  void close_popups() {
    for (const char* m : {"菜单一", "菜单三", "菜单", "菜单四", "菜单五", "菜单六", "菜单七", "商品进入", "服务器点播",
                          "上传菜单"})
      if (win().menu(m).shown()) win().menu(m).qt_menu()->close();
    drive::settle();
  }
  // Opens a new connection to the title server and asks for the title. Any reply shows the server
  // still serves, whatever state the window is in.
  bool title_served() {
    WireClient c;
    if (!c.connect(server().title_server.port()) || !c.send("发个标题"_gbk.gbk())) return false;
    return c.receive().has_value();
  }
  // The expected sheet, read as raw bytes. A missing file yields an empty string.
  std::string skin_sheet(const std::string& name) {
    std::ifstream in(path() / "skin" / (name + ".she"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// Separators are given as "-", so the expected item lists show them in place.
std::vector<std::string> captions(const QList<QAction*>& actions) {
  std::vector<std::string> out;
  for (QAction* a : actions) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return out;
}

TEST_F(Shell, WindowIsBuiltAsDesigned) {
  EXPECT_EQ(win().caption(), "Quivelt网吧大厅语音系统-2.0"_gbk);
  EXPECT_EQ(win().width(), 788);
  EXPECT_EQ(win().height(), 517);
  ui::TabControl& tabs = win().tabs("高级选择夹1");
  EXPECT_EQ(tabs.page_count(), 7);
  EXPECT_EQ(tabs.current_page(), 0);

  auto* frame = qobject_cast<QMainWindow*>(win().qt_widget());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(captions(frame->menuBar()->actions()),
            (std::vector<std::string>{"&F功能菜单", "&S皮肤选择", "&D本地歌曲", "&R商品设置", "&K客户机设置",
                                      "&A关于软件"}));
  struct MenuItems {
    const char* menu;
    std::vector<std::string> items;
  };
  const MenuItems all[] = {
      {"功能菜单", {"大厅点歌", "呼叫网管", "网吧提示", "商品管理", "系统设置", "歌曲管理", "-", "退出软件"}},
      {"皮肤选择", {"默认风格", "蓝色海洋", "很黄很黄", "很黑很黑"}},
      {"本地歌曲", {"刷新歌曲列表", "本地歌曲管理窗口"}},
      {"商品设置", {"商品资料管理", "商品销售记录管理"}},
      {"客户机设置", {"客户机隐藏设置", "生成客户机序号", "修改客户端窗品标题"}},
      {"关于软件", {"程序说明"}},
      {"菜单一", {"显示", "退出"}},
      {"菜单三", {"清空呼叫列表"}},
      {"菜单", {"删除点播请求", "此机加入黑名单"}},
      {"菜单四", {"删除此机"}},
      {"菜单五", {"添加", "删除选中歌曲"}},
      {"菜单六", {"删除此提示语"}},
      {"菜单七", {"删除此设置"}},
      {"商品进入", {"加入以处理", "撤销购买记录"}},
      {"服务器点播", {"点播选中歌曲"}},
      {"上传菜单", {"删除上传歌曲"}},
  };
  for (const MenuItems& m : all) {
    EXPECT_EQ(captions(win().menu(m.menu).qt_menu()->actions()), m.items) << m.menu;
    // A menu belongs in the bar unless its name starts with 菜单 or it is one of the three list
    // popups. Of the 16 menus, that is 6 in the bar and 10 popups.
    EXPECT_EQ(win().menu(m.menu).in_bar(), std::string(m.menu).rfind("菜单", 0) != 0 && m.menu != std::string("商品进入") &&
                                              m.menu != std::string("服务器点播") && m.menu != std::string("上传菜单"))
        << m.menu;
  }
}

TEST_F(Shell, AboutPageShowsTheFifteenTexts) {
  static const char* const expected[] = {
      "Quivelt网吧大厅语音系统-2.0",
      "1.大厅点歌语音报机号,呼叫网管语音报机号,呼叫网管时歌曲自动暂停,呼叫结束后继续!",
      "2.可自由控制大厅点歌和呼叫网管的开放!及呼叫网管的间隔时间.",
      "3.加入了网吧购物系统,让您的网吧与众不同",
      "4.服务端可以删除客户端点歌请求,可以把某个客户加入黑名单.",
      "5.提示语有手动点击播放,定点播放,以及循环播放功能",
      "6.服务端可以自由设置隐藏客户个别功能.",
      "7.服务端可以设置客户机窗口标题,让您的网吧更显个性!",
      "8.服务端可以自由设置,歌曲音量,和呼叫音量.",
      "9.软件提供提示语功能,为了不增加软件的体积,所以提示语都是经过压缩的(可以自由添加)",
      "10.客户端可以上传歌曲到服务端,服务端可以对上传歌曲管理!(当然服务端可以关闭上传功能)",
      "11.客户端可以对服务端发送申请加歌请求.(当然服务端也可以关闭这个功能)",
      "12.服务端无人点歌时随即播放所有歌曲或者以选好的歌曲,这些都可以在服务端设置",
      "13.服务端端口为:8899,9988其中8899可以自行修改!",
      "14.软件共5种皮肤,都是本人精心挑选出来的哦!",
      "15.其它功能设置自己手动摸索吧,有什么bug请及时联系作者",
  };
  // The about texts are on page 6. They are read in the page's child order, and must be exactly
  // these 15.
  QWidget* page = win().tabs("高级选择夹1").page_widget(6);
  ASSERT_NE(page, nullptr);
  std::vector<std::string> shown;
  for (QObject* o : page->children())
    if (auto* w = qobject_cast<QWidget*>(o)) {
      // Children the window does not know by name are skipped, so only designed controls count.
      auto* c = win().find(w->objectName().toStdString());
      if (c != nullptr) shown.push_back(c->text().to_utf8());
    }
  EXPECT_EQ(shown, std::vector<std::string>(std::begin(expected), std::end(expected)));
}

TEST_F(Shell, PageItemsSelectTheirPages) {
  const char* pages[] = {"大厅点歌", "呼叫网管", "网吧提示", "商品管理", "系统设置", "歌曲管理"};
  // The pages are chosen out of order, so each item must select its own page rather than simply
  // the next one.
  for (int page : {3, 0, 5, 1, 4, 2}) {
    drive::choose(item("功能菜单", pages[page]));
    EXPECT_EQ(win().tabs("高级选择夹1").current_page(), page) << pages[page];
  }
  drive::choose(item("关于软件", "程序说明"));
  EXPECT_EQ(win().tabs("高级选择夹1").current_page(), 6);
}

// Closing only minimises into the tray: the window is not destroyed, no tip is shown, and the
// title is still served.
TEST_F(Shell, ClosingHidesIntoTheTrayWithoutTipAndServesOn) {
  drive::close(win());
  drive::settle();
  EXPECT_FALSE(program_ended);
  EXPECT_FALSE(win().destroyed());
  EXPECT_EQ(win().window_state(), ui::kMinimised);
  EXPECT_TRUE(win().tray_icon_shown());
  EXPECT_EQ(win().tray_tip(), Text());  // the minimise it caused adds no tip
  EXPECT_TRUE(title_served());
  // The fake clock moves 3000 ms so running timers fire, and the tip must still stay empty.
  clock->advance(3000);  // timers go on
  drive::settle();
  EXPECT_EQ(win().tray_tip(), Text());

  // Double click brings it back; the icon stays.
  drive::tray(win(), ui::kTrayDoubleClick);
  drive::settle();
  EXPECT_TRUE(win().visible());
  EXPECT_EQ(win().window_state(), ui::kNormal);
  EXPECT_TRUE(win().tray_icon_shown());

  // Now the user's own minimise: the tip shows.
  drive::minimise(win());
  drive::settle();
  EXPECT_EQ(win().tray_tip(), "Quivelt大厅语音系统-2.0"_gbk);
  EXPECT_TRUE(win().tray_icon_shown());
  EXPECT_FALSE(program_ended);
}

// Without its picture the tray icon would show nothing (or not exist) and
// a console closed into it could only be killed.
TEST_F(Shell, WithoutItsIconFileTheConsoleStillGoesToAVisibleTrayIcon) {
  // First the icon file is removed, then it holds bytes that are not a picture. Either way the
  // tray icon is not null.
  const std::filesystem::path icon = path() / "icons" / "hallserver.png";
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "no picture");
    std::filesystem::remove(icon);
    if (!missing) std::ofstream(icon, std::ios::binary) << "not a picture";
    drive::close(win());
    drive::settle();
    ASSERT_TRUE(win().tray_icon_shown());
    auto* tray = win().qt_widget()->findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(tray->icon().isNull());
    // No system tray offscreen: the console stays on the task bar.
    EXPECT_TRUE(win().visible());
    EXPECT_FALSE(program_ended);
    drive::tray(win(), ui::kTrayDoubleClick);
    drive::settle();
    EXPECT_EQ(win().window_state(), ui::kNormal);

    drive::minimise(win());
    drive::settle();
    EXPECT_TRUE(win().tray_icon_shown());
    EXPECT_TRUE(win().visible());
    drive::tray(win(), ui::kTrayDoubleClick);
    drive::settle();
  }
}

TEST_F(Shell, MinimisingHidesIntoTheTrayWithTheTip) {
  drive::minimise(win());
  drive::settle();
  EXPECT_TRUE(win().tray_icon_shown());
  EXPECT_EQ(win().tray_tip(), "Quivelt大厅语音系统-2.0"_gbk);
  EXPECT_EQ(win().window_state(), ui::kMinimised);
  EXPECT_TRUE(title_served());
  // Other size changes do nothing.
  drive::tray(win(), ui::kTrayDoubleClick);
  drive::settle();
  // A resize after restoring neither hides the window nor minimises it.
  win().resize(700, 500);
  drive::settle();
  EXPECT_TRUE(win().visible());
  EXPECT_EQ(win().window_state(), ui::kNormal);
}

TEST_F(Shell, TrayRightClickOffersShowAndExit) {
  drive::close(win());
  drive::settle();
  drive::tray(win(), ui::kTrayRightClick);
  drive::settle();
  EXPECT_TRUE(win().menu("菜单一").shown());
  close_popups();
  drive::tray(win(), ui::kTrayClick);  // other types: nothing
  drive::settle();
  EXPECT_FALSE(win().menu("菜单一").shown());
  drive::choose(item("菜单一", "显示"));
  drive::settle();
  EXPECT_TRUE(win().visible());
  EXPECT_EQ(win().window_state(), ui::kNormal);
}

// Answering No keeps both the program and the icon. After Yes, the exit hook records whether the
// icon was still shown when the program ended.
TEST_F(Shell, ExitFromTheTrayAsksAndRemovesTheIconFirst) {
  drive::close(win());
  drive::settle();
  dialogs->answer_next(ui::kNo);
  drive::choose(item("菜单一", "退出"));
  drive::settle();
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "您是否要退出Quivelt大厅语音系统?"_gbk);
  EXPECT_EQ(dialogs->last().style, 36);
  EXPECT_EQ(dialogs->last().title, "确认"_gbk);
  EXPECT_FALSE(program_ended);
  EXPECT_TRUE(win().tray_icon_shown());

  bool icon_at_end = true;
  // Replaces the fixture's hook, so it sets program_ended itself for the checks that follow.
  set_program_exit_hook([&] {
    program_ended = true;
    icon_at_end = win().tray_icon_shown();
  });
  dialogs->answer_next(ui::kYes);
  drive::choose(item("菜单一", "退出"));
  drive::settle();
  EXPECT_TRUE(program_ended);
  EXPECT_FALSE(icon_at_end);
}

// Exit from the menu bar leaves the icon in place at the end. Two boxes were shown, one for each
// question asked.
TEST_F(Shell, ExitFromTheMenuBarAsksAndLeavesTheIcon) {
  drive::minimise(win());
  drive::settle();
  drive::tray(win(), ui::kTrayDoubleClick);
  drive::settle();
  dialogs->answer_next(ui::kNo);
  drive::choose(item("功能菜单", "退出软件"));
  drive::settle();
  EXPECT_FALSE(program_ended);
  bool icon_at_end = false;
  set_program_exit_hook([&] {
    program_ended = true;
    icon_at_end = win().tray_icon_shown();
  });
  dialogs->answer_next(ui::kYes);
  drive::choose(item("功能菜单", "退出软件"));
  drive::settle();
  EXPECT_TRUE(program_ended);
  EXPECT_TRUE(icon_at_end);
  EXPECT_EQ(dialogs->boxes().size(), 2u);
}

// Each item attaches its sheet, stores its name under [config] skin, and sets its own height while
// the width stays 788.
TEST_F(Shell, SkinMenuAttachesStoresAndSetsTheHeight) {
  struct Case {
    const char* item;
    const char* name;
    int height;
  };
  for (Case c : {Case{"很黑很黑", "ouframe", 513}, Case{"很黄很黄", "elegance", 522}, Case{"蓝色海洋", "skinh", 525},
                 Case{"默认风格", "skoh", 530}}) {
    SCOPED_TRACE(c.name);
    drive::choose(item("皮肤选择", c.item));
    drive::settle();
    EXPECT_EQ(ui::current_skin_sheet(), skin_sheet(c.name));
    EXPECT_EQ(config("config", "skin"), Text::from_gbk(c.name));
    EXPECT_EQ(win().height(), c.height);
    EXPECT_EQ(win().width(), 788);
  }
  // After a restart: the designed height with the stored skin.
  drive::choose(item("皮肤选择", "很黑很黑"));
  // A restart from the same folder gives back the designed 517 height, while the stored ouframe
  // sheet is attached.
  server_.reset();
  start();
  EXPECT_EQ(win().height(), 517);
  EXPECT_EQ(ui::current_skin_sheet(), skin_sheet("ouframe"));
}

// With skinh.she gone, the attached sheet is unchanged, yet the name is stored and the height set,
// with no dialog.
TEST_F(Shell, AMissingSkinFileStillStoresTheNameAndSetsTheHeight) {
  std::filesystem::remove(path() / "skin" / "skinh.she");
  std::string before = ui::current_skin_sheet();
  drive::choose(item("皮肤选择", "蓝色海洋"));
  drive::settle();
  EXPECT_EQ(ui::current_skin_sheet(), before);
  EXPECT_EQ(config("config", "skin"), "skinh"_gbk);
  EXPECT_EQ(win().height(), 525);
  EXPECT_TRUE(dialogs->boxes().empty());
}

TEST_F(Shell, EachListPopsItsMenu) {
  struct Case {
    const char* list;
    const char* menu;
  };
  for (Case c : {Case{"超级列表框1", "菜单"}, Case{"超级列表框2", "菜单三"}, Case{"超级列表框3", "菜单四"},
                 Case{"超级列表框5", "菜单五"}, Case{"超级列表框8", "菜单六"}, Case{"超级列表框9", "菜单七"},
                 Case{"超级列表框7", "商品进入"}, Case{"超级列表框10", "服务器点播"}}) {
    SCOPED_TRACE(c.list);
    ui::ListView& l = win().list(c.list);
    // Right-clicking needs a visible list, so the list is shown and the pages are tried until its
    // widget is visible.
    l.set_visible(true);
    // Stops at the first page showing the list. If none does, page 6 stays current.
    for (int page = 0; page < 7; ++page) {
      win().tabs("高级选择夹1").set_current_page(page);
      if (l.qt_widget()->isVisible()) break;
    }
    drive::right_click_empty(l);  // no row needed
    drive::settle();
    EXPECT_TRUE(win().menu(c.menu).shown());
    close_popups();
  }
}

// An empty area of 超级列表框4 pops no menu. Once rows exist, a right click on row 1 does.
TEST_F(Shell, UploadListsPopTheirMenuOnlyOverASelectedRow) {
  drive::choose(item("功能菜单", "歌曲管理"));
  ui::ListView& l = win().list("超级列表框4");
  drive::right_click_empty(l);
  drive::settle();
  EXPECT_FALSE(win().menu("上传菜单").shown());
  l.append_row("a.mp3"_gbk);
  l.append_row("b.mp3"_gbk);
  drive::right_click_row(l, 1);
  drive::settle();
  EXPECT_TRUE(win().menu("上传菜单").shown());
  close_popups();
}

}  // namespace
}  // namespace hall::testing
