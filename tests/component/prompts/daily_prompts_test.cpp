// Daily prompts: the list and out.edb, the once-a-minute firing through
// the 时钟5/时钟6 hand-over, rest hours and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/date_time.h"
#include "server/voice/voice.h"
#include "tests/component/prompts/prompts_fixture.h"

namespace hall::testing {
namespace {

using DailyPrompts = PromptTest;

// Counts the matches of what in text, resuming one character past each match so that overlapping
// ones count too: "aaa" holds "aa" twice.
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Hour and minute go in as combo indexes, so the tests rely on item i of 组合框4 and 组合框5 being i. If
// the file name is not found, pick_file leaves 组合框6 on its current item.
void add(PromptTest& t, ui::Window& w, int hour, int minute, const char* file) {
  w.combo("组合框4").set_current(hour);
  w.combo("组合框5").set_current(minute);
  t.pick_file("组合框6", file);
  ui::drive::click(w.button("超级按钮2"));
}

// Records are seeded as 8时5分 and then 23时30分, and the list shows the last record on top.
TEST_F(DailyPrompts, LoadShowsTheFileReversed) {
  seed("out.edb", {{"8时5分", "打烊提醒"}, {"23时30分", "保管财物提醒"}});
  start_console();
  EXPECT_EQ(rows("超级列表框8", 2),
            (std::vector<std::string>{"23时30分/保管财物提醒", "8时5分/打烊提醒"}));
}

// The console starts at 12:00:00, so the 12时1分 prompt falls due one minute in. Once it plays, 时钟5
// hands over to 时钟6 for the rest of that minute, and the key is kept as the last one fired.
TEST_F(DailyPrompts, APromptPlaysOnceInItsMinuteThroughTheHandOver) {
  start_console();  // 12:00:00
  add(*this, win(), 12, 1, "打烊提醒");
  EXPECT_EQ(records("out.edb"), std::vector<std::string>{"12时1分/打烊提醒"});
  EXPECT_TRUE(dialogs->boxes().empty());
  play_song(0);
  // At 12:00:59 the key's minute has not come yet, so nothing may have played.
  clock->advance(59000);
  EXPECT_EQ(heard().find("file"), std::string::npos);
  clock->advance(1000);  // 12:01:00
  EXPECT_EQ(count_of(heard(), "file open 打烊提醒"), 1);
  EXPECT_FALSE(server().timer("时钟5").running());
  EXPECT_TRUE(server().timer("时钟6").running());
  EXPECT_EQ(server().g.last_fired_prompt_key, "12时1分"_gbk);

  // Editing the list while it holds does not play the prompt again.
  win().list("超级列表框8").select_row(0);
  ui::drive::click(win().button("超级按钮3"));
  add(*this, win(), 12, 1, "打烊提醒");
  clock->advance(30000);
  EXPECT_EQ(count_of(heard(), "file open 打烊提醒"), 1);
  EXPECT_EQ(song().media_state(), kMediaPlaying);  // resumed after the file
  clock->advance(30000);  // 12:02:00: watching again
  EXPECT_TRUE(server().timer("时钟5").running());
  EXPECT_FALSE(server().timer("时钟6").running());
  EXPECT_EQ(count_of(heard(), "file open"), 1);
}

// Each case sets the clock to the start of its minute and runs one second. 9时5分 fires at 09:05,
// while 09时05分 with leading zeros never matches any minute.
TEST_F(DailyPrompts, KeysHaveNoLeadingZeros) {
  struct Case {
    int hour, minute;
    const char* file;
  } cases[] = {{0, 0, "保管财物提醒"}, {9, 5, "打烊提醒"}};
  seed("out.edb", {{"0时0分", "保管财物提醒"}, {"9时5分", "打烊提醒"}, {"09时05分", "禁止吸烟提醒"}});
  start_console();
  for (const Case& c : cases) {
    clock->set_now(DateTime::from_local(2026, 12, 13, c.hour, c.minute, 0));
    audio->timeline().restart();
    clock->advance(1000);
    EXPECT_EQ(count_of(heard(), std::string("file open ") + c.file), 1) << c.hour;
    // Moving a full minute on leaves the case's minute before the next time is set.
    clock->advance(60000);
  }
  EXPECT_EQ(heard().find("禁止吸烟提醒"), std::string::npos);
}

// After reversal the second record, 保管财物提醒, is row 0. 61 s reaches 12:01:01, and only that file
// opens, once.
TEST_F(DailyPrompts, TwoRowsWithTheSameKeyPlayTheTopOne) {
  // Only the file can hold a key twice; the top row is the last record.
  seed("out.edb", {{"12时1分", "打烊提醒"}, {"12时1分", "保管财物提醒"}});
  start_console();
  clock->advance(61000);
  EXPECT_EQ(count_of(heard(), "file open"), 1);
  EXPECT_EQ(count_of(heard(), "file open 保管财物提醒"), 1);
}

// With time/12 set to 1, hour 12 is a rest hour. Through 12:02 the prompt never plays, and 时钟5
// keeps watching without handing over.
TEST_F(DailyPrompts, NothingPlaysInARestHour) {
  set_config("time", "12", "1"_gbk);
  seed("out.edb", {{"12时1分", "打烊提醒"}});
  start_console();
  clock->advance(120000);
  EXPECT_EQ(heard().find("file"), std::string::npos);
  EXPECT_TRUE(server().timer("时钟5").running());
}

// Each refusal is checked by its text, box style and title; the titles differ only by a trailing
// !. At the end the list and out.edb still hold just the seeded record.
TEST_F(DailyPrompts, RefusalsShowTheirBoxAndChangeNothing) {
  seed("out.edb", {{"8时5分", "打烊提醒"}});
  start_console();
  add(*this, win(), 8, 5, "保管财物提醒");
  EXPECT_EQ(dialogs->last().text, "8时5分以被添加过请重新选择!"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kInformationBox);
  EXPECT_EQ(dialogs->last().title, "失败"_gbk);

  ui::drive::click(win().button("超级按钮3"));  // nothing selected
  EXPECT_EQ(dialogs->last().text, "请选择要删除的提示语!"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kErrorBox);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);

  // The queued No answers the delete-all question, so nothing is removed.
  dialogs->answer_next(ui::kNo);
  ui::drive::click(win().button("超级按钮1"));
  EXPECT_EQ(dialogs->last().text, "您是否要删除所有的提示语?"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kQuestionBox);
  EXPECT_EQ(dialogs->last().title, "确认!"_gbk);

  EXPECT_EQ(rows("超级列表框8", 2), std::vector<std::string>{"8时5分/打烊提醒"});
  EXPECT_EQ(records("out.edb"), std::vector<std::string>{"8时5分/打烊提醒"});
}

// i/10 and i%10 give the distinct keys 0时0分 through 4时9分. Added rows go to the bottom, so row 3 is
// 0时3分, and its removal moves 0时4分 to record index 3.
TEST_F(DailyPrompts, FiftyRowsAreTheLimitUntilOneIsDeleted) {
  start_console();
  for (int i = 0; i < 50; ++i) add(*this, win(), i / 10, i % 10, "打烊提醒");
  ASSERT_EQ(win().list("超级列表框8").row_count(), 50);
  EXPECT_TRUE(dialogs->boxes().empty());
  add(*this, win(), 23, 59, "打烊提醒");
  EXPECT_EQ(dialogs->last().text, "只能添加50项提示语!"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kErrorBox);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
  EXPECT_EQ(records("out.edb").size(), 50u);

  win().list("超级列表框8").select_row(3);
  ui::drive::click(win().button("超级按钮3"));
  add(*this, win(), 23, 59, "打烊提醒");
  EXPECT_EQ(win().list("超级列表框8").row_count(), 50);
  EXPECT_EQ(rows("超级列表框8", 2).back(), "23时59分/打烊提醒");
  EXPECT_EQ(records("out.edb").back(), "23时59分/打烊提醒");
  EXPECT_EQ(records("out.edb")[3], "0时4分/打烊提醒");  // 0时3分 is gone
}

// Reversal puts 8时5分 in row 1, so it is the record deleted first.
TEST_F(DailyPrompts, DeleteWritesTheFileAtOnceAlsoWithoutItsRecord) {
  seed("out.edb", {{"8时5分", "打烊提醒"}, {"9时0分", "保管财物提醒"}});
  start_console();  // rows: 9时0分, 8时5分
  win().list("超级列表框8").select_row(1);
  ui::drive::click(win().button("超级按钮3"));
  EXPECT_EQ(dialogs->last().text, "删除成功!"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kInformationBox);
  EXPECT_EQ(dialogs->last().title, "提示!"_gbk);
  EXPECT_EQ(records("out.edb"), std::vector<std::string>{"9时0分/保管财物提醒"});

  // A row whose record is gone already is still removed; the menu item does it too.
  { RecordFile f = open_record_file("out.edb"_gbk); f.zap(); }
  win().list("超级列表框8").select_row(0);
  ui::drive::choose(win().menu("菜单六").item("删除此提示语"));
  EXPECT_EQ(dialogs->last().text, "删除成功!"_gbk);
  EXPECT_EQ(win().list("超级列表框8").row_count(), 0);
}

// Answering Yes to the delete-all question clears the list and every record of out.edb.
TEST_F(DailyPrompts, DeleteAllEmptiesListAndFileOnYes) {
  seed("out.edb", {{"8时5分", "打烊提醒"}, {"9时0分", "保管财物提醒"}});
  start_console();
  dialogs->answer_next(ui::kYes);
  ui::drive::click(win().button("超级按钮1"));
  EXPECT_EQ(win().list("超级列表框8").row_count(), 0);
  EXPECT_TRUE(records("out.edb").empty());
}

}  // namespace
}  // namespace hall::testing
