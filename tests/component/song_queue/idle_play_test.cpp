// Idle play: the count to the delay, the idle song, the hand-over to the
// queue, rest hours, and the idle-play list with edb.dat.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/files.h"
#include "platform/ui/testing/ui_driver.h"
#include "tests/component/song_queue/song_fixture.h"

namespace hall::testing {
namespace {

using IdlePlay = SongTest;
namespace drive = ui::drive;

// Reads the idle-play list file from the edb folder under the test directory as raw bytes, so
// tests can compare it with the √-separated GBK text they expect.
Bytes edb_dat(const std::filesystem::path& dir) {
  return file_read_all(Text::from_utf8((dir / "edb" / "edb.dat").string()));
}

// Only the test's own songs lie in the library.
void empty_library(const std::filesystem::path& dir) {
  // Removes every entry of the song folder, files and subfolders alike, so idle play can draw only
  // the songs a test adds after this call.
  for (auto& e : std::filesystem::directory_iterator(dir / "歌曲")) std::filesystem::remove_all(e.path());
}

TEST_F(IdlePlay, FirstIdleSongComesAfterTheDelayAndTheNextOneTickAfterItEnds) {
  empty_library(path());
  start_console("2", "1", "5");
  add_song("idle", 3000);
  // The delay is 5 s (third argument of start_console). After 4000 ms the count is 4, one short,
  // so the player stays closed. The next 1000 ms reach 5 and start the idle song.
  clock->advance(4000);
  EXPECT_EQ(song().media_state(), kMediaClosed);
  clock->advance(1000);
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  EXPECT_EQ(caption(), "无人点歌服务端随机播放:idle.mp3");
  EXPECT_TRUE(running("时钟4"));
  EXPECT_FALSE(running("时钟3"));
  // Restarting the timeline limits heard() to the first song's end and what follows it.
  audio->timeline().restart();
  // Ends at 3 s; 时钟11 closes it, 时钟4 re-arms, 时钟3 starts the next.
  clock->advance(6000);
  std::string log = heard(false);
  // End, close and the next open appear in one run of the log, so the second idle song starts
  // without waiting out the delay again.
  EXPECT_NE(log.find("song end\nsong close\nsong open idle"), std::string::npos) << log;
  EXPECT_NE(log.find("song open idle"), std::string::npos) << log;
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  // Idle songs never add rows to the request queue.
  EXPECT_EQ(queue().row_count(), 0);
}

TEST_F(IdlePlay, RequestQueuedDuringAnIdleSongWaitsForItsEnd) {
  empty_library(path());
  start_console("2", "1", "2");
  add_song("idle", 5000);
  clock->advance(2000);
  ASSERT_EQ(song().media_state(), kMediaPlaying);
  add_song("req", 60000);  // after the pick, so idle play cannot draw it
  queue_row("服务器", "req");
  // A request made while an idle song plays is only queued. The idle caption stays and the row
  // waits.
  play_next_request(server());
  EXPECT_EQ(caption(), "无人点歌服务端随机播放:idle.mp3");
  EXPECT_EQ(queue().row_count(), 1);
  // The idle song started at 2000 ms and lasts 5000, so it ends at 7000. Advancing to 9000 passes
  // that end and the next tick. The request row stays while its song plays, and the count is reset
  // to 0.
  clock->advance(7000);
  // The idle end kept row 0, which then started.
  EXPECT_EQ(queue().row_count(), 1);
  EXPECT_EQ(caption(), "正在播放来自服务器点播的“req”");
  EXPECT_EQ(server().g.idle_seconds, 0);
}

TEST_F(IdlePlay, DelaysThatAreNotPositiveNeverStartFromTheBeginning) {
  start_console("2", "1", "0");
  add_song("idle", 3000);
  // Each value leaves the player closed while the count still rises one per second. It is reset
  // before each pass, so 10000 ms give exactly 10.
  for (const char* delay : {"0", "-1", "abc", ""}) {
    SCOPED_TRACE(delay);
    win().edit("编辑框7").set_text(Text::from_utf8(delay));
    server().g.idle_seconds = 0;
    clock->advance(10000);
    EXPECT_EQ(song().media_state(), kMediaClosed);
    EXPECT_EQ(server().g.idle_seconds, 10);
  }
}

TEST_F(IdlePlay, CountStaysAtZeroWhileRowsWaitAndStopsWhenIdlePlayIsOff) {
  start_console("2", "1", "5");
  queue_row("kl1", "waiting");
  win().check("选择框2").set_ticked(true);  // keeps the row waiting
  clock->advance(8000);
  // While a row waits, the count stays at 0 for all 8000 ms.
  EXPECT_EQ(server().g.idle_seconds, 0);
  queue().clear();
  // With the queue empty and 选择框4 unticked, the count rises again (1 after 1000 ms), but 时钟3 is
  // stopped.
  win().check("选择框4").set_ticked(false);
  clock->advance(1000);
  EXPECT_EQ(server().g.idle_seconds, 1);
  EXPECT_FALSE(running("时钟3"));
}

TEST_F(IdlePlay, RestHourHoldsTheCountAndItGoesOnAfterwards) {
  empty_library(path());
  start_console("2", "1", "5");
  add_song("idle", 3000);
  clock->advance(3000);
  // The count is 3 after 3000 ms. With the rest flag set, 10000 more ms leave it at 3 while 时钟3
  // keeps running. Once the flag is cleared, 2000 ms bring it to the delay of 5 and the song
  // starts.
  server().g.rest_hour_flag = 1;
  clock->advance(10000);
  EXPECT_EQ(server().g.idle_seconds, 3);
  EXPECT_TRUE(running("时钟3"));
  server().g.rest_hour_flag = 0;
  clock->advance(2000);
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

// With no song to draw, the 2 s delay passes without an open and 时钟3 stops.
TEST_F(IdlePlay, EmptyLibraryStopsTheCount) {
  empty_library(path());
  start_console("2", "1", "2");
  clock->advance(2000);
  EXPECT_EQ(song().media_state(), kMediaClosed);
  EXPECT_FALSE(running("时钟3"));
}

TEST_F(IdlePlay, ListSourcePlaysAFullPathFromEdbDat) {
  add_song("x1", 3000);
  add_song("x2", 3000);
  Text p1 = folder() + "\\歌曲\\x1.mp3"_gbk;
  Text p2 = folder() + "\\歌曲\\x2.mp3"_gbk;
  // edb.dat holds each full path preceded by √, all in GBK.
  file_write_all(folder() + "\\edb\\edb.dat"_gbk, ("√"_gbk + p1 + "√"_gbk + p2).gbk());
  // freel 1 picks the list as the idle source. Plain start() is used, so the steps start_console
  // would take are done by hand.
  set_config("config", "freel", "1"_gbk);
  start();
  server().timer("时钟9").set_interval(0);
  server().g.rest_hour_flag = 0;
  ASSERT_EQ(win().list("超级列表框5").row_count(), 2);
  EXPECT_EQ(win().label("透明标签72").text(), "共有2歌曲"_gbk);
  // Idle play and its 1 s delay are set on the window after start.
  win().check("选择框4").set_ticked(true);
  win().edit("编辑框7").set_text("1"_gbk);
  audio->timeline().restart();
  clock->advance(1000);
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  Text caption = win().label("透明标签1").text();
  EXPECT_TRUE(caption == "无人点歌服务端随机播放:"_gbk + p1 || caption == "无人点歌服务端随机播放:"_gbk + p2)
      << caption;
  // Thirty idle songs in a row: the pick is random over both rows (one
  // row only, every thirty: a chance of one in 2^29).
  clock->advance(30 * 5000);
  std::string h = heard(false);
  int x1 = 0, x2 = 0;
  for (size_t at = h.find("song open "); at != std::string::npos; at = h.find("song open ", at + 1)) {
    // Skips the 10 bytes of "song open " and takes the name up to the newline. Any name other than
    // x1 or x2 fails the test.
    std::string file = h.substr(at + 10, h.find('\n', at) - at - 10);
    if (file == "x1") ++x1;
    else if (file == "x2") ++x2;
    else ADD_FAILURE() << file;
  }
  EXPECT_GE(x1 + x2, 30);
  EXPECT_GT(x1, 0);
  EXPECT_GT(x2, 0);
}

TEST_F(IdlePlay, ChoosingTheListNeedsRows) {
  start_console();
  // Choosing entry 1 while the idle list is empty is refused. The combo returns to 0 and one
  // warning box is shown.
  drive::choose(win().combo("组合框2"), 1);
  EXPECT_EQ(win().combo("组合框2").current(), 0);
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "请先在列表中选取您要随即播放的歌曲!"_gbk);
  EXPECT_EQ(dialogs->last().title, "提示!"_gbk);
}

TEST_F(IdlePlay, AddAndDeleteKeepEdbDatInStepWithTheList) {
  start_console();
  ui::ListView& list = win().list("超级列表框5");
  // Queued file-dialog answers. Two paths come through the button, then a.mp3 again, which is kept
  // as a third row since duplicates are not dropped. The empty answer adds nothing.
  dialogs->choose_next({"C:\\m\\a.mp3"_gbk, "C:\\m\\b.mp3"_gbk});
  drive::click(win().button("超级按钮21"));
  dialogs->choose_next({"C:\\m\\a.mp3"_gbk});
  add_idle_songs(server());
  dialogs->choose_next({});  // cancelled
  add_idle_songs(server());
  ASSERT_EQ(list.row_count(), 3);
  // edb.dat is rewritten in the list's row order.
  EXPECT_EQ(edb_dat(path()), ("√C:\\m\\a.mp3√C:\\m\\b.mp3√C:\\m\\a.mp3"_gbk).gbk());
  EXPECT_EQ(win().label("透明标签72").text(), "共有3歌曲"_gbk);
  EXPECT_EQ(dialogs->file_requests().back().title, "请选择文件"_gbk);

  delete_idle_songs(server());  // nothing selected
  EXPECT_EQ(dialogs->last().text, "请先选择您要删除的歌曲!"_gbk);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);

  drive::click_row(list, 0);
  // Rows 0 and 1 are selected, the second with ctrl held.
  drive::click_row(list, 1, drive::Mod::ctrl);
  dialogs->answer_next(ui::kNo);
  delete_idle_songs(server());
  // The confirmation names the count and each path, each followed by \r\n. Answering No leaves all
  // three rows.
  EXPECT_EQ(dialogs->last().text, "您确定要删除这2歌曲?\r\n\r\nC:\\m\\a.mp3\r\nC:\\m\\b.mp3\r\n"_gbk);
  EXPECT_EQ(list.row_count(), 3);
  dialogs->answer_next(ui::kYes);
  // Yes removes both selected rows, leaving only the third (a.mp3) in the list and in edb.dat.
  delete_idle_songs(server());
  ASSERT_EQ(list.row_count(), 1);
  EXPECT_EQ(edb_dat(path()), ("√C:\\m\\a.mp3"_gbk).gbk());
  EXPECT_EQ(win().label("透明标签72").text(), "共有1歌曲"_gbk);

  // A restart reads the same list back.
  load_idle_play_list(server());
  // Reloading from edb.dat gives the same single row.
  EXPECT_EQ(list.row_count(), 1);
}

}  // namespace
}  // namespace hall::testing
