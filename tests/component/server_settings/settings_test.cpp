// The settings page's save and the rest-hour flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text/date_time.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/core/console_layout.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {
namespace {

class Settings : public ConsoleTest {
 protected:
  // Builds the settings file's path inside the fixture's folder on each call, so a test that
  // renames or relinks it still goes through the same name.
  std::filesystem::path ini() const { return path() / "config.ini"; }
  std::string ini_text() const {
    // Read in binary so the text compares byte for byte, GBK titles and line endings included.
    std::ifstream in(ini(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A settings file that holds what start-up needs and the sections a
  // save must leave alone, but none of the keys a save writes (except
  // plan), so the file shows the order in which they were written.
  void write_sparse_config(const std::string& extra_config = "") {
    // Taken from the current file before the truncating write below erases it, so the rewritten
    // file keeps the same dbpass.
    std::string pass = config("config", "dbpass").gbk();
    // Whatever `extra_config` holds lands between plan=1 and dbpass, so a test can plant keys
    // whose untouched form shows they were never rewritten.
    std::ofstream(ini(), std::ios::binary | std::ios::trunc)
        << "[shengyin]\ndt=50\nhj=30\n[config]\nskin=elegance\nplan=1\n" << extra_config << "dbpass=" << pass
        << "\n[yincang]\nsc=1\nsq=0\nhw=1\nhf=0\n[bt]\nbt=" << "网吧标题"_gbk.gbk() << "\n";
  }
  ui::Button& save_button() { return win().button("超级按钮20"); }
};

// A save updates plan in place; every other key it writes is new to the sparse file, so each is
// appended to its section in page order.
TEST_F(Settings, SaveWritesEveryKeyOfThePageInItsOrderAndNothingElse) {
  write_sparse_config();
  start();
  ASSERT_FALSE(program_ended);
  dialogs->clear();  // start-up's complaint about the missing interval
  ui::Window& w = win();
  w.check("选择框4").set_ticked(true);
  w.combo("组合框2").set_current(1);
  w.edit("编辑框7").set_text(Text());  // an empty delay is written empty
  w.combo("组合框3").set_current(2);
  w.edit("编辑框9").set_text("88x9"_gbk);  // letters are accepted
  for (int hour : {0, 5, 23}) w.check(rest_hour_box(hour)).set_ticked(true);
  w.radio("单选框1").set_ticked(false);
  w.radio("单选框2").set_ticked(true);
  w.check("选择框5").set_ticked(true);
  ui::drive::click(save_button());

  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "修改成功!重启软件后生效!"_gbk);
  EXPECT_EQ(dialogs->last().style, 64);
  EXPECT_EQ(dialogs->last().title, "修改成功!"_gbk);
  std::string hours;
  // Hours 1 to 23 each get a line, ticked ones "=1", e.g. "5=1\n", "6=0\n"; hour 0 is written
  // last, under the key "00".
  for (int h = 1; h <= 23; ++h) hours += std::to_string(h) + (h == 5 || h == 23 ? "=1\n" : "=0\n");
  std::string expected = "[shengyin]\ndt=50\nhj=30\n[config]\nskin=elegance\nplan=2\ndbpass=" +
                         config("config", "dbpass").gbk() +
                         "\nfree=1\nfreel=1\nfreej=\nspaced=2\nport=88x9\nup=1\nup1=0\n"
                         "[yincang]\nsc=1\nsq=0\nhw=1\nhf=0\n[bt]\nbt=" + "网吧标题"_gbk.gbk() +
                         "\n[time]\n" + hours + "00=1\n";
  EXPECT_EQ(ini_text(), expected);
}

// The ticked box proves that nothing else is written when the port is empty: the file stays
// byte-identical.
TEST_F(Settings, AnEmptyPortBoxRefusesTheWholeSave) {
  start();
  win().edit("编辑框9").set_text(Text());
  win().check("选择框4").set_ticked(true);
  std::string before = ini_text();
  ui::drive::click(save_button());
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "服务端端口为能为空"_gbk);
  EXPECT_EQ(dialogs->last().style, 16);
  EXPECT_EQ(dialogs->last().title, "失败"_gbk);
  EXPECT_EQ(ini_text(), before);
}

// config.ini made unreadable after start-up (here a link loop, which
// stops root too): the save must neither cut it down nor claim success.
TEST_F(Settings, ASaveThatCannotReadTheFileChangesNothingAndSaysSo) {
  start();
  namespace fs = std::filesystem;
  // The real file is kept aside and the name becomes a link to itself, so every open of config.ini
  // fails.
  fs::rename(ini(), path() / "kept.ini");
  fs::create_symlink("config.ini", ini());
  win().check("选择框4").set_ticked(true);
  ui::drive::click(save_button());
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "配置文件读写出错!"_gbk);
  EXPECT_EQ(dialogs->last().style, 16);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
  EXPECT_TRUE(fs::is_symlink(ini()));
  // Restores the real file, then checks that it still holds its dbpass, i.e. the failed save did
  // not empty it.
  fs::remove(ini());
  fs::rename(path() / "kept.ini", ini());
  EXPECT_FALSE(config("config", "dbpass").empty());
}

TEST_F(Settings, WithoutAnIntervalItemTheRestIsSavedAndTheIntervalKept) {
  set_config("config", "spaced", "3"_gbk);
  start();
  // Index -1 leaves the interval combo with no selection.
  win().combo("组合框3").set_current(-1);
  win().check("选择框6").set_ticked(true);
  win().check(rest_hour_box(7)).set_ticked(true);
  ui::drive::click(save_button());
  // The error about the interval comes first, then the save still reports success for everything
  // else.
  ASSERT_EQ(dialogs->boxes().size(), 2u);
  EXPECT_EQ(dialogs->boxes()[0].text, "配置文件出错!请检查."_gbk);
  EXPECT_EQ(dialogs->boxes()[0].style, 16);
  EXPECT_EQ(dialogs->boxes()[0].title, "出错"_gbk);
  EXPECT_EQ(dialogs->boxes()[1].text, "修改成功!重启软件后生效!"_gbk);
  EXPECT_EQ(config("config", "spaced"), "3"_gbk);
  EXPECT_EQ(config("time", "7"), "1"_gbk);
  EXPECT_EQ(config("config", "up1"), "1"_gbk);
}

TEST_F(Settings, WithoutASchemeTheProgramEndsAfterWritingTheFirstKeys) {
  write_sparse_config("up=1 \nup1=1 \n");  // read as unticked: a save would write "0"
  start();
  ASSERT_FALSE(program_ended);
  dialogs->clear();
  win().edit("编辑框9").set_text("7000"_gbk);
  win().edit("编辑框7").set_text("75"_gbk);
  win().check(rest_hour_box(0)).set_ticked(true);
  // With all three scheme radios unticked, the save stops before plan is written: port, freej and
  // hour 00 already hold new values, plan keeps 1.
  for (const char* r : {"单选框1", "单选框2", "单选框3"}) win().radio(r).set_ticked(false);
  ui::drive::click(save_button());
  EXPECT_TRUE(program_ended);
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "配置文件读写出错!"_gbk);
  EXPECT_EQ(dialogs->last().style, 16);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
  EXPECT_EQ(config("config", "port"), "7000"_gbk);
  EXPECT_EQ(config("config", "freej"), "75"_gbk);
  EXPECT_EQ(config("time", "00"), "1"_gbk);
  EXPECT_EQ(config("config", "plan"), "1"_gbk);
  // The trailing space survives only because up and up1 were never rewritten.
  EXPECT_EQ(config("config", "up"), "1 "_gbk);
  EXPECT_EQ(config("config", "up1"), "1 "_gbk);
}

TEST_F(Settings, SavedValuesComeBackAtTheNextStart) {
  start();
  win().edit("编辑框7").set_text(Text());
  win().combo("组合框3").set_current(3);
  win().combo("组合框2").set_current(1);
  win().radio("单选框1").set_ticked(false);
  win().radio("单选框3").set_ticked(true);
  win().check(rest_hour_box(0)).set_ticked(true);
  ui::drive::click(save_button());
  // Dropping the server makes the next start() read the saved file afresh.
  server_.reset();
  start();
  EXPECT_EQ(win().edit("编辑框7").text(), Text());
  EXPECT_EQ(win().combo("组合框3").current(), 3);
  // 组合框1 also shows 3, although only 组合框3 was set before the save.
  EXPECT_EQ(win().combo("组合框1").current(), 3);
  EXPECT_EQ(win().combo("组合框2").current(), 1);
  EXPECT_TRUE(win().radio("单选框3").ticked());
  EXPECT_FALSE(win().radio("单选框1").ticked());
  EXPECT_TRUE(win().check(rest_hour_box(0)).ticked());
  // Hour 0 is saved only under "00", and no key is written for hour 24.
  EXPECT_EQ(config("time", "0"), Text());
  EXPECT_EQ(config("time", "24"), Text());
}

// The flag follows the boxes on the page, saved or not, within a tick.
TEST_F(Settings, RestFlagFollowsTheBoxOfTheCurrentHour) {
  // 14:10, so hour box 14 is the current one.
  clock->set_now(DateTime::from_local(2026, 12, 12, 14, 10, 0));
  start();
  win().check(rest_hour_box(14)).set_ticked(true);
  EXPECT_EQ(server().g.rest_hour_flag, 0);  // no tick yet
  // One second of clock time gives one tick, which reads the box.
  clock->advance(1000);
  EXPECT_EQ(server().g.rest_hour_flag, 1);
  win().check(rest_hour_box(14)).set_ticked(false);
  clock->advance(1000);
  EXPECT_EQ(server().g.rest_hour_flag, 0);
  win().check(rest_hour_box(15)).set_ticked(true);  // another hour changes nothing
  clock->advance(1000);
  EXPECT_EQ(server().g.rest_hour_flag, 0);
}

TEST_F(Settings, RestFlagChangesAtMidnight) {
  start();
  win().check(rest_hour_box(23)).set_ticked(true);
  clock->set_now(DateTime::from_local(2026, 12, 12, 23, 59, 58));
  clock->advance(1000);  // ticks at 23:59:59
  EXPECT_EQ(server().g.rest_hour_flag, 1);
  clock->advance(2000);  // 00:00:00 and 00:00:01
  EXPECT_EQ(server().g.rest_hour_flag, 0);
  // Once past midnight, box 0 governs, and the next tick picks it up.
  win().check(rest_hour_box(0)).set_ticked(true);
  clock->advance(1000);
  EXPECT_EQ(server().g.rest_hour_flag, 1);
}

}  // namespace
}  // namespace hall::testing
