// Interval prompts: the count-down every sixtieth tick of 时钟7 with its
// remaining-time column, due prompts, rest hours, ouot.edb and refusals.
#include <gtest/gtest.h>

#include <string>

#include "platform/events/dispatch.h"
#include "platform/text/text_ops.h"
#include "server/voice/voice.h"
#include "tests/component/prompts/prompts_fixture.h"

namespace hall::testing {
namespace {

using IntervalPrompts = PromptTest;

// Minutes go in as raw text, so "5", "05" and "abc" reach the add handler unchanged. The file is
// picked in 组合框7, and 超级按钮7 adds the row.
void add(PromptTest& t, ui::Window& w, const char* minutes, const char* file) {
  w.edit("编辑框8").set_text(Text::from_utf8(minutes));
  t.pick_file("组合框7", file);
  ui::drive::click(w.button("超级按钮7"));
}

// Column 2 of 超级列表框9 holds the minutes left before the row falls due.
std::string remaining(ui::Window& w, int row) {
  return w.list("超级列表框9").cell(row, 2).to_utf8();
}

// Seeded as 5 and then 10, the rows show 10 on top, and each remaining column starts at its
// interval.
TEST_F(IntervalPrompts, LoadShowsTheFileReversedWithFullCountdowns) {
  seed("ouot.edb", {{"5", "打烊提醒"}, {"10", "保管财物提醒"}});
  start_console();
  EXPECT_EQ(rows("超级列表框9", 3),
            (std::vector<std::string>{"10/保管财物提醒/10", "5/打烊提醒/5"}));
}

// With interval 2 the column shows 2, then 1 at 60 s, and at 120 s the row is due. The song pauses
// at position 120000 because play_song(0) restarted the timeline as it began. The file plays and
// the column is set back to 2, so the next play comes at 240000.
TEST_F(IntervalPrompts, CountsDownEachMinuteAndPlaysWhenDue) {
  start_console();
  add(*this, win(), "2", "打烊提醒");
  EXPECT_EQ(rows("超级列表框9", 3), std::vector<std::string>{"2/打烊提醒/2"});
  EXPECT_EQ(records("ouot.edb"), std::vector<std::string>{"2/打烊提醒"});
  EXPECT_TRUE(dialogs->boxes().empty());
  play_song(0);
  clock->advance(59000);
  EXPECT_EQ(remaining(win(), 0), "2");
  clock->advance(1000);  // the sixtieth tick
  EXPECT_EQ(remaining(win(), 0), "1");
  EXPECT_EQ(heard().find("file"), std::string::npos);
  clock->advance(60000);
  EXPECT_EQ(remaining(win(), 0), "2");  // starts again from the interval
  EXPECT_EQ(heard(),
            "t=120000 song pause 120000\n"
            "t=120000 volume 13107\n"
            "t=120000 file open 打烊提醒\n"
            "t=120000 file play 0\n");
  clock->advance(120000);
  EXPECT_NE(heard().find("t=240000 file open 打烊提醒"), std::string::npos);
}

// Announcements sound for seconds beside the count-down: the minutes still
// come from the clock.
TEST_F(IntervalPrompts, MinutesComeFromTheClockWhileAnnouncementsSound) {
  // Interval 1 falls due each minute. Announcements are delivered at 10 s and 30 s after base, and
  // the file must still open at exactly 60000 and 120000 on the timeline.
  set_config("config", "plan", "2"_gbk);
  start_console();
  add(*this, win(), "1", "打烊提醒");
  audio->timeline().restart();
  const int64_t base = clock->elapsed_ms();
  ui::ListView& queue = win().list("超级列表框1");
  int row = queue.insert_row(-1, "kl132"_gbk);
  queue.set_cell(row, 1, "song1"_gbk);
  queue.set_cell(row, 4, "kl205"_gbk);
  for (int64_t at : {10000, 30000}) {
    // Advances to the absolute time base+at, however far the clock has already run.
    clock->advance(base + at - clock->elapsed_ms());
    // A song announcement as the service channel delivers it: one handler.
    deliver([this] { announce_song_request(server(), {}); });
  }
  clock->advance(base + 125000 - clock->elapsed_ms());
  std::vector<int64_t> opened;
  std::string h = heard();
  // For each open, the nearest preceding "t=" gives its timeline time.
  for (size_t at = h.find(" file open 打烊提醒"); at != std::string::npos;
       at = h.find(" file open 打烊提醒", at + 1)) {
    size_t t = h.rfind("t=", at);
    opened.push_back(std::stoll(h.substr(t + 2, at - t - 2)));
  }
  EXPECT_EQ(opened, (std::vector<int64_t>{60000, 120000})) << h;
}

// Seeded as 1 and then 2, row 0 has interval 2 and row 1 has interval 1. At 60 s only row 1 is
// due; at 120 s both are. Rows are handled top down, so the bottom row's file is the one left
// playing.
TEST_F(IntervalPrompts, TwoDueAtOnceTheLowestIsHeard) {
  seed("ouot.edb", {{"1", "打烊提醒"}, {"2", "保管财物提醒"}});
  start_console();  // rows: 2/保管财物提醒, 1/打烊提醒
  clock->advance(120000);
  std::string h = heard();
  // At the second count-down both fall due: the top one opens first and
  // the lower one replaces it.
  EXPECT_NE(h.find("t=120000 file open 保管财物提醒\nt=120000 file play 0\n"
                   "t=120000 volume 13107\nt=120000 file close\nt=120000 file open 打烊提醒"),
            std::string::npos)
      << h;
  // Both 3 s files are over by 124 s, so the file player is closed again.
  clock->advance(4000);
  EXPECT_EQ(server().file_player.media_state(), kMediaClosed);
}

// In the rest hour each row still counts and is set back when due. Interval 1 shows 1 again after
// two count-downs, while 3 drops to 1, and no file opens.
TEST_F(IntervalPrompts, RestHourCountsDownButPlaysNothing) {
  set_config("time", "12", "1"_gbk);
  seed("ouot.edb", {{"1", "打烊提醒"}, {"3", "保管财物提醒"}});
  start_console();
  clock->advance(120000);
  EXPECT_EQ(heard().find("file"), std::string::npos);
  EXPECT_EQ(rows("超级列表框9", 3),
            (std::vector<std::string>{"3/保管财物提醒/1", "1/打烊提醒/1"}));
}

// Each count-down lowers column 2 by one. 00 and abc end at -3 as if counted from 0, and -3 ends
// at -6. 01 passes 0 at the first count-down without playing and ends at -2. 05 only reaches 2. 3
// comes due and is set back to 3.
TEST_F(IntervalPrompts, IntervalTextsThatAreNoPositiveNumberNeverPlay) {
  struct Case {
    const char* minutes;
    const char* after_three;  // column 2 after three count-downs
    bool plays;
  } cases[] = {{"00", "-3", false}, {"01", "-2", false}, {"-3", "-6", false},
               {"abc", "-3", false}, {"05", "2", false}, {"3", "3", true}};
  for (const Case& c : cases) {
    start_console();
    add(*this, win(), c.minutes, "打烊提醒");
    audio->timeline().restart();
    clock->advance(180000);
    EXPECT_EQ(remaining(win(), 0), c.after_three) << c.minutes;
    EXPECT_EQ(heard().find("file open") != std::string::npos, c.plays) << c.minutes;
    // Dropping the server and emptying ouot.edb lets the next case start with only its own row.
    server_.reset();
    { RecordFile f = open_record_file("ouot.edb"_gbk); f.zap(); }
  }
}

// After five count-downs 05 has played, and its column is set back to the text 05, not 5.
TEST_F(IntervalPrompts, LeadingZeroAboveOneRestartsFromItsText) {
  start_console();
  add(*this, win(), "05", "打烊提醒");
  clock->advance(300000);
  EXPECT_EQ(remaining(win(), 0), "05");
  EXPECT_NE(heard().find("file open 打烊提醒"), std::string::npos);
}

// The duplicate-file check comes first, even when the minutes are empty. Then come a duplicate
// minutes text, an empty one, and 0; the first two titles lack the !. Each refusal adds exactly
// one box and nothing to the list or file.
TEST_F(IntervalPrompts, RefusalsInTheirOrder) {
  struct Case {
    const char* minutes;
    const char* file;
    const char* text;
    const char* title;
  } cases[] = {
      {"7", "打烊提醒", "打烊提醒以经被添加过,请重新选择!", "失败"},   // file before all else
      {"", "打烊提醒", "打烊提醒以经被添加过,请重新选择!", "失败"},
      {"5", "保管财物提醒", "5分以经被添加过,请重新选择!", "失败"},
      {"", "保管财物提醒", "时长不可为空!", "失败!"},
      {"0", "保管财物提醒", "时长不可为0!", "失败!"},
  };
  seed("ouot.edb", {{"5", "打烊提醒"}});
  start_console();
  for (const Case& c : cases) {
    add(*this, win(), c.minutes, c.file);
    EXPECT_EQ(dialogs->last().text, Text::from_utf8(c.text)) << c.minutes << c.file;
    EXPECT_EQ(dialogs->last().title, Text::from_utf8(c.title)) << c.minutes << c.file;
    EXPECT_EQ(dialogs->last().style, ui::kErrorBox);
  }
  EXPECT_EQ(dialogs->boxes().size(), std::size(cases));
  EXPECT_EQ(rows("超级列表框9", 3), std::vector<std::string>{"5/打烊提醒/5"});
  EXPECT_EQ(records("ouot.edb"), std::vector<std::string>{"5/打烊提醒"});

  // 5 and 05 are different texts.
  add(*this, win(), "05", "保管财物提醒");
  EXPECT_EQ(dialogs->boxes().size(), std::size(cases));
  EXPECT_EQ(records("ouot.edb"), (std::vector<std::string>{"5/打烊提醒", "05/保管财物提醒"}));
}

// Files f0 to f49 and intervals 1 to 50 keep every add clear of both duplicate checks. Added rows
// go to the bottom, so deleting row 0 removes 1/f0, and 2/f1 becomes the first record.
TEST_F(IntervalPrompts, FiftyRowsAreTheLimitUntilOneIsDeleted) {
  start_console();
  ui::ComboBox& files = win().combo("组合框7");
  for (int i = 0; i < 50; ++i) {
    files.add(Text::from_utf8("f" + std::to_string(i)));
    files.set_current(files.count() - 1);
    win().edit("编辑框8").set_text(to_text(i + 1));
    ui::drive::click(win().button("超级按钮7"));
  }
  ASSERT_EQ(win().list("超级列表框9").row_count(), 50);
  EXPECT_TRUE(dialogs->boxes().empty());
  add(*this, win(), "99", "打烊提醒");
  EXPECT_EQ(dialogs->last().text, "只能添加50项提示语!"_gbk);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
  EXPECT_EQ(records("ouot.edb").size(), 50u);

  win().list("超级列表框9").select_row(0);
  ui::drive::click(win().button("超级按钮5"));
  EXPECT_EQ(dialogs->last().text, "删除成功!"_gbk);
  EXPECT_EQ(records("ouot.edb").front(), "2/f1");
  add(*this, win(), "99", "打烊提醒");
  EXPECT_EQ(records("ouot.edb").back(), "99/打烊提醒");
  EXPECT_EQ(win().list("超级列表框9").row_count(), 50);
}

// With no selection the delete button is refused. Reversal puts 5/打烊提醒 in row 1 for the menu
// delete. Delete-all does nothing on No and empties both the list and the file on Yes.
TEST_F(IntervalPrompts, DeleteByMenuAndDeleteAll) {
  seed("ouot.edb", {{"5", "打烊提醒"}, {"10", "保管财物提醒"}});
  start_console();
  ui::drive::click(win().button("超级按钮5"));
  EXPECT_EQ(dialogs->last().text, "请选择要删除的提示语!"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kErrorBox);

  win().list("超级列表框9").select_row(1);
  ui::drive::choose(win().menu("菜单七").item("删除此设置"));
  EXPECT_EQ(dialogs->last().text, "删除成功!"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kInformationBox);
  EXPECT_EQ(records("ouot.edb"), std::vector<std::string>{"10/保管财物提醒"});

  dialogs->answer_next(ui::kNo);
  ui::drive::click(win().button("超级按钮6"));
  EXPECT_EQ(dialogs->last().text, "您是否要删除所有的提示语?"_gbk);
  EXPECT_EQ(win().list("超级列表框9").row_count(), 1);
  dialogs->answer_next(ui::kYes);
  ui::drive::click(win().button("超级按钮6"));
  EXPECT_EQ(win().list("超级列表框9").row_count(), 0);
  EXPECT_TRUE(records("ouot.edb").empty());
}

// The 40 ticks counted before the list emptied still count, and none are added while it stays
// empty. So the new interval-1 row falls due 20 s after it is added: silent at 19 s, playing at
// the sixtieth tick.
TEST_F(IntervalPrompts, SecondsCountedBeforeTheListEmptiedStillCount) {
  seed("ouot.edb", {{"9", "打烊提醒"}});
  start_console();
  clock->advance(40000);  // 40 ticks counted
  dialogs->answer_next(ui::kYes);
  ui::drive::click(win().button("超级按钮6"));
  clock->advance(100000);  // nothing counted meanwhile
  add(*this, win(), "1", "保管财物提醒");
  audio->timeline().restart();
  clock->advance(19000);
  EXPECT_EQ(heard().find("file open"), std::string::npos);
  clock->advance(1000);
  EXPECT_NE(heard().find("file open 保管财物提醒"), std::string::npos);
}

}  // namespace
}  // namespace hall::testing
