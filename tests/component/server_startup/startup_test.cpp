// hallserver's start-up: what each setting does to the console, the fatal
// errors that end the program, and the errors it goes on after.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/events/program_life.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"
#include "server/core/console_layout.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {
namespace {

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Startup : public ConsoleTest {
 protected:
  std::string skin_sheet(const char* name) { return file_text(path() / "skin" / (std::string(name) + ".she")); }
  void expect_one_box(const Text& text, int style, const Text& title) {
    ASSERT_EQ(dialogs->boxes().size(), 1u);
    EXPECT_EQ(dialogs->last().text, text);
    EXPECT_EQ(dialogs->last().style, style);
    EXPECT_EQ(dialogs->last().title, title);
  }
};

TEST_F(Startup, WithoutConfigFileTheProgramEndsBeforeAnyServicePortOpens) {
  std::filesystem::remove(path() / "config.ini");
  start();
  EXPECT_TRUE(program_ended);
  expect_one_box("读取配置文件出错!"_gbk, 16, "失败!"_gbk);
  // Steps 2 to 5 ran: the sliders were given 0 (held at the bottom of
  // their range) and the default skin is attached.
  EXPECT_EQ(win().slider("滑块条2").position(), win().slider("滑块条2").minimum());
  EXPECT_EQ(win().slider("滑块条3").position(), win().slider("滑块条3").minimum());
  EXPECT_EQ(ui::current_skin_sheet(), skin_sheet("skoh"));
  // Nothing after step 6: no upload or service port, the delay box as designed.
  EXPECT_EQ(server().upload_service.port(), 0);
  EXPECT_FALSE(server().service_server.listening());
  EXPECT_EQ(win().edit("编辑框7").text(), "60"_gbk);
  // The window's own ports listen from its creation.
  EXPECT_TRUE(server().shop_server.listening());
  EXPECT_TRUE(server().title_server.listening());
  EXPECT_FALSE(std::filesystem::exists(path() / "config.ini"));  // nothing written
}

TEST_F(Startup, SchemeIsTakenOnlyFromExactlyOneTwoOrThree) {
  struct Case {
    const char* plan;
    int scheme;  // 0: the program ends
  };
  for (Case c : {Case{"1", 1}, Case{"2", 2}, Case{"3", 3}, Case{"2 ", 0}, Case{"02", 0}, Case{"4", 0},
                 Case{" 1", 0}, Case{"", 0}}) {
    SCOPED_TRACE(std::string("plan=") + c.plan);
    set_config("config", "plan", Text::from_gbk(c.plan));
    program_ended = false;
    dialogs->clear();
    start();
    EXPECT_EQ(program_ended, c.scheme == 0);
    const char* radios[] = {"单选框1", "单选框2", "单选框3"};
    if (c.scheme == 0) {
      expect_one_box("读取配置文件出错!"_gbk, 16, "失败!"_gbk);
      EXPECT_FALSE(server().service_server.listening());
      EXPECT_EQ(server().upload_service.port(), 0);
    } else {
      EXPECT_TRUE(dialogs->boxes().empty());
      for (int i = 0; i < 3; ++i) EXPECT_EQ(win().radio(radios[i]).ticked(), i + 1 == c.scheme) << radios[i];
      EXPECT_TRUE(server().service_server.listening());
      EXPECT_GT(server().upload_service.port(), 0);
    }
    server_.reset();
  }
}

TEST_F(Startup, ABadCallIntervalIsReportedAndStartUpGoesOn) {
  struct Case {
    const char* spaced;
    int item;  // -1: the error box, both combos as designed
  };
  for (Case c : {Case{"0", 0}, Case{"1", 1}, Case{"2", 2}, Case{"3", 3}, Case{"4", -1}, Case{"1 ", -1},
                 Case{"", -1}}) {
    SCOPED_TRACE(std::string("spaced=") + c.spaced);
    set_config("config", "spaced", Text::from_gbk(c.spaced));
    set_config("config", "freej", "45"_gbk);
    dialogs->clear();
    start();
    EXPECT_FALSE(program_ended);
    int expected = c.item < 0 ? 0 : c.item;  // item 0 ("5") is the design
    EXPECT_EQ(win().combo("组合框3").current(), expected);
    EXPECT_EQ(win().combo("组合框1").current(), expected);
    if (c.item < 0) {
      expect_one_box("配置文件出错!请检查."_gbk, 16, "出错"_gbk);
    } else {
      EXPECT_TRUE(dialogs->boxes().empty());
    }
    // The steps after 16 ran.
    EXPECT_EQ(win().edit("编辑框7").text(), "45"_gbk);
    EXPECT_FALSE(win().list("超级列表框11").visible());
    EXPECT_EQ(server().timer("时钟3").interval(), 1000);
    server_.reset();
  }
}

TEST_F(Startup, SwitchesAreTickedOnlyByExactlyOne) {
  set_config("time", "1", "1 "_gbk);
  set_config("time", "2", "1"_gbk);
  set_config("time", "23", "1"_gbk);
  set_config("time", "0", "1"_gbk);   // hour 0 is "00", never "0"
  set_config("time", "24", "1"_gbk);
  set_config("time", "00", "0"_gbk);
  set_config("config", "up", "1"_gbk);
  set_config("config", "up1", "01"_gbk);
  set_config("config", "free", "1"_gbk);
  start();
  ASSERT_FALSE(program_ended);
  for (int hour = 0; hour < 24; ++hour)
    EXPECT_EQ(win().check(rest_hour_box(hour)).ticked(), hour == 2 || hour == 23) << hour;
  EXPECT_TRUE(win().check("选择框5").ticked());
  EXPECT_TRUE(server().refuse_uploads_now());
  EXPECT_FALSE(win().check("选择框6").ticked());
  EXPECT_TRUE(win().check("选择框4").ticked());
  EXPECT_EQ(server().g.rest_hour_flag, 0);  // until the first tick
}

TEST_F(Startup, HourZeroIsReadFromItsOwnKey) {
  set_config("time", "00", "1"_gbk);
  start();
  EXPECT_TRUE(win().check("选择框00").ticked());
}

TEST_F(Startup, IdleSettingsAndPortAreShownAsStored) {
  struct Case {
    const char* freel;
    int item;
  };
  for (Case c : {Case{"0", 0}, Case{"1", 1}, Case{"2", 0}, Case{"1 ", 0}}) {
    SCOPED_TRACE(std::string("freel=") + c.freel);
    set_config("config", "freel", Text::from_gbk(c.freel));
    start();
    EXPECT_EQ(win().combo("组合框2").current(), c.item);
    server_.reset();
  }
  // A missing delay empties the box (its design says "60"); the port text
  // is shown as stored.
  std::filesystem::path ini = path() / "config.ini";
  std::string text = file_text(ini);
  auto at = text.find("freej=");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, text.find('\n', at) + 1 - at);
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
  set_config("shengyin", "dt", "37"_gbk);
  set_config("shengyin", "hj", "250"_gbk);
  start();
  EXPECT_EQ(win().edit("编辑框7").text(), Text());
  EXPECT_EQ(win().edit("编辑框9").text(), "0"_gbk);
  EXPECT_EQ(win().slider("滑块条2").position(), 37);
  EXPECT_EQ(win().slider("滑块条3").position(), 100);  // held at the top of the range
  EXPECT_EQ(server().g.config_file_path, folder() + "\\config.ini"_gbk);
  // The catalogue build at the end of start-up gives it its final "\\".
  EXPECT_EQ(server().g.song_folder_path, folder() + "\\歌曲\\"_gbk);
  EXPECT_EQ(server().g.upload_folder_path, folder() + "\\上传歌曲"_gbk);
}

TEST_F(Startup, SkinNameChoosesTheFileAndIsNeverWrittenBack) {
  struct Case {
    const char* stored;
    const char* file;
  };
  for (Case c : {Case{"ouframe", "ouframe"}, Case{"skinh", "skinh"}, Case{"elegance", "elegance"},
                 Case{"SKOH", "skoh"}, Case{"Ouframe", "skoh"}, Case{"", "skoh"}}) {
    SCOPED_TRACE(std::string("skin=") + c.stored);
    set_config("config", "skin", Text::from_gbk(c.stored));
    start();
    EXPECT_EQ(ui::current_skin_sheet(), skin_sheet(c.file));
    EXPECT_EQ(server().g.skin_name, Text::from_gbk(c.stored));
    EXPECT_EQ(config("config", "skin"), Text::from_gbk(c.stored));
    EXPECT_EQ(win().height(), 517);  // start-up never changes the height
    server_.reset();
  }
}

TEST_F(Startup, AVolumeControlThatCannotOpenIsReportedOnce) {
  audio->set_output_ok(false);
  start();
  EXPECT_FALSE(program_ended);
  expect_one_box("系统音量控制打开失败,您将无法控制软件音量!"_gbk, 48, "打开失败!"_gbk);
  EXPECT_TRUE(server().service_server.listening());
  EXPECT_EQ(win().edit("编辑框7").text(), "60"_gbk);  // start-up completed
}

// A wrong or missing password leaves the products empty and song
// applications failing: said once at start-up, naming each file that is
// there but does not open; start-up goes on.
TEST_F(Startup, RecordFilesThatDoNotOpenAreNamedOnceAndStartUpGoesOn) {
  const char* all = "sg.edb edb.edb Music.edb out.edb ouot.edb sp.edb xs.edb";
  struct Case {
    const char* what;
    const char* dbpass;  // nullptr: as shipped
    const char* broken;  // a file overwritten with no database
    const char* removed;
    const char* named;   // "" when no box
  } cases[] = {
      {"as shipped", nullptr, nullptr, nullptr, ""},
      {"wrong password", "zzzzzz", nullptr, "out.edb", "sg.edb edb.edb Music.edb ouot.edb sp.edb xs.edb"},
      {"no password", "", nullptr, nullptr, all},
      {"one damaged, one missing", nullptr, "sp.edb", "xs.edb", "sp.edb"},
  };
  namespace fs = std::filesystem;
  const Text shipped = config("config", "dbpass");
  fs::copy(path() / "edb", path() / "edb.shipped", fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.reset();
    dialogs->clear();
    fs::remove_all(path() / "edb");
    fs::copy(path() / "edb.shipped", path() / "edb", fs::copy_options::recursive);
    set_config("config", "dbpass", c.dbpass ? Text::from_utf8(c.dbpass) : shipped);
    if (c.broken) std::ofstream(path() / "edb" / c.broken, std::ios::trunc) << "not a record file";
    if (c.removed) fs::remove(path() / "edb" / c.removed);
    ::testing::internal::CaptureStderr();
    start();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(program_ended);
    EXPECT_TRUE(server().service_server.listening());
    EXPECT_EQ(win().edit("编辑框7").text(), "60"_gbk);  // start-up completed
    if (!*c.named) {
      EXPECT_TRUE(dialogs->boxes().empty());
      EXPECT_EQ(err.find(".edb"), std::string::npos) << err;
      continue;
    }
    std::string text = "以下记录文件无法打开,请检查config.ini中[config]的dbpass:";
    std::istringstream names(c.named);
    for (std::string n; names >> n;) text += "\nedb/" + n;
    expect_one_box(Text::from_utf8(text), 48, "记录文件"_gbk);
    EXPECT_NE(err.find(text), std::string::npos) << err;
  }
}

// A process killed mid-write leaves the temp file of its atomic write
// behind ("." + name + ":" + six characters): start-up removes those of
// the files this program writes, and nothing else (an upload may well be
// named like the dotted temp files of other programs).
TEST_F(Startup, TempFilesLeftByAKilledWriteAreRemoved) {
  namespace fs = std::filesystem;
  const fs::path uploads = path() / "上传歌曲";
  fs::create_directories(uploads);
  const fs::path stale[] = {path() / ".config.ini:AbC123", path() / ".CONFIG.INI:x9y8z7",
                            path() / "edb" / ".data.dat:Qw12Er", path() / "edb" / ".edb.dat:000000",
                            uploads / ".新歌.mp3:aB3dE5", uploads / ".x.mp3:Zz9Zz9"};
  const fs::path kept[] = {path() / ".client.ini:AbC123",  // the clients' settings
                           path() / "edb" / ".sp.edb:AbC123", uploads / ".新歌.mp3:aB3dE",
                           uploads / ".新歌.mp3:aB3dE5x", uploads / "新歌.mp3:aB3dE5", uploads / ".hidden",
                           uploads / ".x.mp3.Zz9Zz9"};
  for (const fs::path& p : stale) std::ofstream(p) << "half";
  for (const fs::path& p : kept) std::ofstream(p) << "mine";
  start();
  EXPECT_FALSE(program_ended);
  for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}

TEST_F(Startup, ASecondInstanceCannotTakeThePortsAndEnds) {
  start();
  ASSERT_FALSE(program_ended);
  HallServer& first = server();
  auto second = std::make_unique<HallServer>();
  second->shop_port = first.shop_server.port();
  second->title_port = first.title_server.port();
  second->upload_port = first.upload_service.port();
  second->create_console();
  HallServer* s2 = second.get();
  open_start_window([s2] { ui::window_load(s2->console, false); });
  settle(0);
  EXPECT_TRUE(program_ended);
  // The window's ports fail silently; the upload port ends the program.
  expect_one_box("服务未能启动,可能端口被占用,请不要重复开启服务端!"_gbk, 16, "启动失败"_gbk);
  EXPECT_FALSE(second->shop_server.listening());
  EXPECT_FALSE(second->title_server.listening());
  EXPECT_FALSE(second->service_server.listening());
  second.reset();
  // The first instance serves on.
  WireClient c;
  ASSERT_TRUE(c.connect(first.title_server.port()));
  ASSERT_TRUE(c.send("发个标题"_gbk.gbk()));
  EXPECT_TRUE(c.receive());
}

TEST_F(Startup, AServicePortThatCannotOpenSaysNothing) {
  set_config("config", "port", "4294975195"_gbk);  // would wrap to 7899 as a 32-bit number
  start();
  EXPECT_FALSE(program_ended);
  EXPECT_TRUE(dialogs->boxes().empty());
  EXPECT_FALSE(server().service_server.listening());
  EXPECT_EQ(win().edit("编辑框9").text(), "4294975195"_gbk);
  EXPECT_EQ(win().edit("编辑框7").text(), "60"_gbk);  // start-up went on
}

TEST_F(Startup, TheDesignStartsThePromptAndRestTimersOnly) {
  start();
  for (const char* t : {"时钟5", "时钟7", "时钟9", "时钟3"}) EXPECT_EQ(server().timer(t).interval(), 1000) << t;
  for (const char* t : {"时钟1", "时钟4", "时钟6", "时钟10", "时钟11"}) EXPECT_EQ(server().timer(t).interval(), 0) << t;
}

}  // namespace
}  // namespace hall::testing
