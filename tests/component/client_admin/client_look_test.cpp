// The hide-settings and client-title windows: they edit config.ini, and the
// service and title channels answer with the new values at once.
#include <filesystem>

#include "admin_fixture.h"

namespace hall::testing {
namespace {

using ui::drive::click;

// open() picks the window by item: 客户机隐藏设置 gives hide_window, and any other item gives
// client_title_window.
class ClientLook : public ClientAdminTest {
 protected:
  std::shared_ptr<ui::Window> open(const char* item) {
    choose("客户机设置", item);
    return Text::from_utf8(item) == "客户机隐藏设置"_gbk ? server().hide_window : server().client_title_window;
  }
  // Lists the four yincang keys in a fixed order, e.g. "sq=1 sc=1 hw=0 hf=0 ".
  std::string hide_keys() {
    std::string out;
    for (const char* k : {"sq", "sc", "hw", "hf"}) out += std::string(k) + "=" + config("yincang", k).to_utf8() + " ";
    return out;
  }
};

// 选择框1 to 4 show sq, sc, hw and hf. A box is ticked only when its value is exactly "1".
TEST_F(ClientLook, HideWindowTicksExactOnesAndSavesAllFourThenCloses) {
  set_config("yincang", "sc", "1"_gbk);
  set_config("yincang", "sq", "0"_gbk);
  set_config("yincang", "hw", "yes"_gbk);
  set_config("yincang", "hf", "1"_gbk);
  start();
  auto w = open("客户机隐藏设置");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->caption().to_utf8(), "客户机隐藏设置");
  EXPECT_EQ(w->width(), 317);
  EXPECT_EQ(w->height(), 188);
  EXPECT_FALSE(w->check("选择框1").ticked());
  EXPECT_TRUE(w->check("选择框2").ticked());
  EXPECT_FALSE(w->check("选择框3").ticked());  // "yes" is not "1"
  EXPECT_TRUE(w->check("选择框4").ticked());

  auto c = client();
  // 隐藏歌曲 answers sc then sq, so sc=1 and sq=0 give 隐藏10. 隐藏呼叫 answers hw then hf, and hw "yes"
  // counts as 0, giving 隐藏01.
  EXPECT_EQ(ask(*c, "隐藏歌曲"), "隐藏10");
  EXPECT_EQ(ask(*c, "隐藏呼叫"), "隐藏01");

  // Ticks sq and unticks hf.
  click(w->check("选择框1"));
  click(w->check("选择框4"));
  click(w->button("按钮1"));
  settle(0);
  EXPECT_EQ(last_box(), "保存成功!|成功!|64");
  EXPECT_TRUE(w->destroyed());
  // Each key is written as 0 or 1, so hw's "yes" becomes 0.
  EXPECT_EQ(hide_keys(), "sq=1 sc=1 hw=0 hf=0 ");
  // The very next requests see the new flags (sc then sq, hw then hf).
  EXPECT_EQ(ask(*c, "隐藏歌曲"), "隐藏11");
  EXPECT_EQ(ask(*c, "隐藏呼叫"), "隐藏00");
}

// Empty values show as unticked and are saved as explicit zeros.
TEST_F(ClientLook, HideWindowWithEmptyKeysShowsUntickedAndSavesZeros) {
  for (const char* k : {"sq", "sc", "hw", "hf"}) set_config("yincang", k, Text{});
  start();
  auto w = open("客户机隐藏设置");
  for (const char* box : {"选择框1", "选择框2", "选择框3", "选择框4"}) EXPECT_FALSE(w->check(box).ticked());
  click(w->button("按钮1"));
  settle(0);
  EXPECT_EQ(hide_keys(), "sq=0 sc=0 hw=0 hf=0 ");
}

// Closing discards the tick, and the "x" values are not rewritten.
TEST_F(ClientLook, ClosingHideWindowSavesNothing) {
  for (const char* k : {"sq", "sc", "hw", "hf"}) set_config("yincang", k, "x"_gbk);
  start();
  auto w = open("客户机隐藏设置");
  click(w->check("选择框1"));
  ui::drive::close(*w);
  settle(0);
  EXPECT_TRUE(w->destroyed());
  EXPECT_EQ(hide_keys(), "sq=x sc=x hw=x hf=x ");
  EXPECT_TRUE(dialogs->boxes().empty());
}

// The title window shows bt/bt and stays open after saving. The title channel at once answers 标题来了
// followed by the saved title, or bare 标题来了 when the title is empty.
TEST_F(ClientLook, TitleWindowSavesAndTitleChannelAnswersAtOnce) {
  set_config("bt", "bt", "星光网吧"_gbk);
  start();
  auto w = open("修改客户端窗品标题");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->caption().to_utf8(), "客户端窗品标题修改");
  EXPECT_EQ(w->width(), 402);
  EXPECT_EQ(w->height(), 103);
  EXPECT_EQ(w->edit("编辑框1").text().to_utf8(), "星光网吧");

  // This client talks to the title channel's port, not the service channel's.
  auto c = client(nullptr, server().title_server.port());
  w->edit("编辑框1").set_text("月光网吧 2号厅"_gbk);
  click(w->button("按钮1"));
  settle(0);
  EXPECT_EQ(last_box(), "修改成功|成功!|64");
  EXPECT_FALSE(w->destroyed());  // stays open after saving
  EXPECT_EQ(config("bt", "bt").to_utf8(), "月光网吧 2号厅");
  EXPECT_EQ(ask(*c, "发个标题"), "标题来了月光网吧 2号厅");

  w->edit("编辑框1").set_text(Text{});
  click(w->button("按钮1"));
  settle(0);
  EXPECT_EQ(config("bt", "bt").to_utf8(), "");
  EXPECT_EQ(ask(*c, "发个标题"), "标题来了");
}

// 按钮2 closes the window without saving.
TEST_F(ClientLook, TitleWindowCloseButtonSavesNothing) {
  set_config("bt", "bt", "星光网吧"_gbk);
  start();
  auto w = open("修改客户端窗品标题");
  w->edit("编辑框1").set_text("新标题"_gbk);
  click(w->button("按钮2"));
  settle(0);
  EXPECT_TRUE(w->destroyed());
  EXPECT_EQ(config("bt", "bt").to_utf8(), "星光网吧");
  EXPECT_TRUE(dialogs->boxes().empty());
}

// config.ini that cannot be written (here a folder stands in its place):
// each save says so and confirms nothing; the hide window stays open.
TEST_F(ClientLook, SavesThatCannotBeWrittenAreReportedNotConfirmed) {
  // Both windows are opened first, while config.ini is still a file.
  start();
  auto hide = open("客户机隐藏设置");
  auto title = open("修改客户端窗品标题");
  std::filesystem::remove(path() / "config.ini");
  // A folder with the same name makes writing config.ini fail.
  std::filesystem::create_directory(path() / "config.ini");
  click(hide->check("选择框1"));
  click(hide->button("按钮1"));
  settle(0);
  EXPECT_EQ(last_box(), "配置文件读写出错!|失败!|16");
  // Unlike a successful save, the failure leaves the hide window open.
  EXPECT_FALSE(hide->destroyed());
  title->edit("编辑框1").set_text("新标题"_gbk);
  click(title->button("按钮1"));
  settle(0);
  EXPECT_EQ(last_box(), "配置文件读写出错!|失败!|16");
  // Only the two error boxes appear, with no success box after either.
  EXPECT_EQ(dialogs->boxes().size(), 2u);
}

}  // namespace
}  // namespace hall::testing
