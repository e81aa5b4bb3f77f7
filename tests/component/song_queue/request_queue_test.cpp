// The request queue on the simulated clock and audio timeline: a request
// from the wire to its notice, the queue's order and guards, and the
// console's player controls.
#include <gtest/gtest.h>

#include <vector>

#include "platform/events/dispatch.h"

#include "platform/ui/testing/ui_driver.h"
#include "server/voice/voice.h"
#include "shared/hall_message.h"
#include "tests/component/song_queue/song_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {
namespace {

using RequestQueue = SongTest;
namespace drive = ui::drive;

std::string received(WireClient& c) {
  auto m = c.receive(3000);
  return m ? Text::from_gbk(*m).to_utf8() : std::string("<nothing>");
}

TEST_F(RequestQueue, WireRequestIsAnnouncedWithItsDedicationThenPlaysAndNotifiesTheRequester) {
  start_console("2");
  add_song("song1", 200000);
  WireClient c;
  ASSERT_TRUE(c.connect(service_port()));
  ASSERT_TRUE(c.send(make_message("机名"_gbk, "kl132"_gbk)));
  ASSERT_EQ(received(c), "没有点过");
  audio->timeline().restart();
  ASSERT_TRUE(c.send(make_message("点播歌名"_gbk, "song1√kl205√"_gbk)));
  EXPECT_EQ(received(c), "点播成功");
  finish_announcements();
  EXPECT_EQ(received(c), "您的歌曲");
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 clip 下面播放\n"
            "t=1500 clip 1\n"
            "t=1900 clip 百\n"
            "t=2300 clip 3\n"
            "t=2700 clip 十\n"
            "t=3100 clip 2\n"
            "t=3900 clip 为\n"
            "t=4500 clip 2\n"
            "t=4900 clip 百\n"
            "t=5300 clip 0\n"
            "t=5700 clip 5\n"
            "t=6300 clip 点播的歌曲\n"
            "t=7700 clip 请欣赏\n"
            "t=10700 volume 32767\n"
            "t=10700 song open song1\n"
            "t=10700 song play 0\n");
  EXPECT_EQ(caption(), "正在播放来自kl132号机点播的“song1”");
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  EXPECT_EQ(win().slider("滑块条1").maximum(), 200);
  EXPECT_FALSE(busy());
  for (const char* t : {"时钟1", "时钟3", "时钟11"}) EXPECT_TRUE(running(t)) << t;
  // Sent once only: nothing more arrives while the song plays on.
  clock->advance(5000);
  EXPECT_FALSE(c.receive(200).has_value());
}

TEST_F(RequestQueue, ConsoleRequestFromTheLibraryPlaysUnannouncedWithTheConsoleCaption) {
  start_console("2");
  add_song("lib", 60000);
  ui::ListView& library = win().list("超级列表框10");
  library.append_row("other"_gbk);
  library.append_row("lib"_gbk);
  audio->timeline().restart();
  drive::double_click_row(library, 1);
  ASSERT_EQ(queue().row_count(), 1);
  EXPECT_EQ(queue().cell(0, 0), "服务器"_gbk);
  EXPECT_EQ(queue().cell(0, 3), Text());
  EXPECT_EQ(heard(), "t=0 volume 32767\nt=0 song open lib\nt=0 song play 0\n");
  EXPECT_EQ(caption(), "正在播放来自服务器点播的“lib”");
}

TEST_F(RequestQueue, LibraryRequestNeedsASelectedRowOfTheVisibleList) {
  start_console();
  win().list("超级列表框10").append_row("lib"_gbk);
  request_library_song(server());
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "请先选译您要点播的歌曲!"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kWarningBox);
  EXPECT_EQ(dialogs->last().title, "错误!"_gbk);
  // Both lists visible: nothing is asked and nothing queued.
  win().list("超级列表框11").set_visible(true);
  win().list("超级列表框10").select_row(0);
  request_library_song(server());
  EXPECT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(queue().row_count(), 0);
}

TEST_F(RequestQueue, RequestsPlayInArrivalOrderAndEachEndStartsTheNext) {
  start_console("2");
  add_song("a", 3500);
  add_song("b", 4000);
  queue_row("服务器", "a");
  queue_row("服务器", "b");
  play_next_request(server());
  finish_announcements();  // the start and its one-second hold
  EXPECT_EQ(head_song(), "a");
  // A second call while a plays changes nothing.
  play_next_request(server());
  EXPECT_EQ(queue().row_count(), 2);
  clock->advance(2000);  // the 1000 ms wait of the start went first
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  clock->advance(1000);  // a ends; the next tick of 时钟11 starts b
  EXPECT_EQ(queue().row_count(), 1);
  EXPECT_EQ(head_song(), "b");
  EXPECT_EQ(caption(), "正在播放来自服务器点播的“b”");
  clock->advance(6000);
  EXPECT_EQ(queue().row_count(), 0);
  EXPECT_EQ(caption(), " 感谢使用Quivelt网吧大厅语音系统");
  EXPECT_EQ(song().media_state(), kMediaClosed);
  // The queue is empty and idle play is off: 时钟1 and 时钟3 stop.
  for (const char* t : {"时钟1", "时钟3", "时钟11"}) EXPECT_FALSE(running(t)) << t;
}

// A song shorter than the second the start waits ends inside that wait:
// the next request still starts.
TEST_F(RequestQueue, ASongThatEndsWithinTheStartsWaitStillLetsTheNextOneStart) {
  start_console("2");
  add_song("a", 500);
  add_song("b", 60000);
  queue_row("服务器", "a");
  queue_row("服务器", "b");
  deliver([&] { play_next_request(server()); });  // from a handler, as requests come
  clock->advance(3000);
  EXPECT_EQ(head_song(), "b");
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  EXPECT_EQ(queue().row_count(), 1);
}

// A request that arrives after a song has ended but before the next tick
// of 时钟11 notices the end must not start the ended request again.
TEST_F(RequestQueue, AnEndedRequestLeavesTheQueueBeforeTheNextOneStarts) {
  start_console("2");
  add_song("a", 2500);
  add_song("b", 60000);
  queue_row("服务器", "a");
  audio->timeline().restart();
  play_next_request(server());
  finish_announcements();  // the start's hold: 1000 ms
  clock->advance(1600);  // a ended at 2500; 时钟11 next ticks at 3000
  ASSERT_EQ(song().media_state(), kMediaStopped);
  ASSERT_EQ(head_song(), "a");
  queue_row("服务器", "b");
  play_next_request(server());
  EXPECT_EQ(queue().row_count(), 1);
  EXPECT_EQ(head_song(), "b");
  EXPECT_EQ(caption(), "正在播放来自服务器点播的“b”");
  EXPECT_EQ(heard(false),
            "volume 32767\nsong open a\nsong play 0\nsong end\nsong close\n"
            "volume 32767\nsong open b\nsong play 0\n");
  clock->advance(2000);  // the next ticks change nothing
  EXPECT_EQ(head_song(), "b");
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

TEST_F(RequestQueue, MissingFilesDropOnlyTheHeadPerCallAndNothingIsHeard) {
  start_console();
  queue_row("kl1", "gone1");
  queue_row("kl2", "gone2");
  audio->timeline().restart();
  play_next_request(server());
  ASSERT_EQ(queue().row_count(), 1);
  EXPECT_EQ(head_song(), "gone2");
  play_next_request(server());
  EXPECT_EQ(queue().row_count(), 0);
  EXPECT_EQ(heard(), "");
  EXPECT_FALSE(running("时钟3"));
}

TEST_F(RequestQueue, SongThatDoesNotStartIsDroppedAfterItsAnnouncementWithoutNotice) {
  start_console("2");
  std::ofstream(path() / "歌曲" / "broken.mp3") << "not audio";
  WireClient c;
  ASSERT_TRUE(c.connect(service_port()));
  ASSERT_TRUE(c.send(make_message("机名"_gbk, "kl7"_gbk)));
  ASSERT_EQ(received(c), "没有点过");
  ASSERT_TRUE(c.send(make_message("点播歌名"_gbk, "broken√√"_gbk)));
  EXPECT_EQ(received(c), "点播成功");
  finish_announcements();
  EXPECT_FALSE(c.receive(300).has_value());
  EXPECT_EQ(queue().row_count(), 0);
  EXPECT_FALSE(busy());
  EXPECT_EQ(caption(), "感谢使用Quivelt网吧大厅语音系统");
  for (const char* t : {"时钟1", "时钟3", "时钟11"}) EXPECT_FALSE(running(t)) << t;
}

TEST_F(RequestQueue, NothingStartsWhileTheAnnouncementBoxIsTicked) {
  start_console();
  add_song("a", 3000);
  queue_row("服务器", "a");
  win().check("选择框2").set_ticked(true);
  play_next_request(server());
  EXPECT_EQ(song().media_state(), kMediaClosed);
  EXPECT_EQ(queue().row_count(), 1);
}

TEST_F(RequestQueue, PauseResumeSeekAndSkipFromTheConsole) {
  start_console();
  add_song("a", 205000);
  add_song("b", 60000);
  queue_row("服务器", "a");
  queue_row("服务器", "b");
  play_next_request(server());
  finish_announcements();
  ui::Slider& bar = win().slider("滑块条1");
  EXPECT_EQ(bar.maximum(), 205);
  clock->advance(60999);  // 61,999 ms played, the start's wait included
  EXPECT_EQ(bar.position(), 61);

  drive::click(win().button("超级按钮26"));
  EXPECT_EQ(song().media_state(), kMediaPaused);
  clock->advance(5000);
  EXPECT_EQ(bar.position(), 61);
  drive::click(win().button("超级按钮26"));  // not playing: nothing
  EXPECT_EQ(song().media_state(), kMediaPaused);
  drive::click(win().button("超级按钮25"));
  EXPECT_EQ(song().media_state(), kMediaPlaying);

  drive::move_slider(bar, 150);
  EXPECT_EQ(song().media_position(), 150000);
  EXPECT_TRUE(running("时钟1"));

  drive::click(win().button("超级按钮27"));
  EXPECT_EQ(head_song(), "b");
  EXPECT_EQ(queue().row_count(), 1);
  EXPECT_EQ(caption(), "正在播放来自服务器点播的“b”");
}

TEST_F(RequestQueue, SkipWithNothingPlayingDropsTheWaitingHead) {
  start_console();
  add_song("b", 60000);
  queue_row("服务器", "a-never-started");
  queue_row("服务器", "b");
  skip_song(server());
  EXPECT_EQ(head_song(), "b");
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

// 超级按钮27 pressed while a customer's request is announced acts on that
// request, as when the console waited for the announcement: its song starts
// and is skipped at the end of the start's hold, and the next customer's is
// announced before it starts. Pressed again meanwhile, it skips nothing
// more; pressed during the hold, it skips the song at once.
struct SkipCase {
  const char* name;
  std::vector<int64_t> presses;  // ms after the request's announcement began
  const char* skipped_at;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkipDuringAnnouncement : public SongTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipDuringAnnouncement, SkipsTheRequestBeingAnnounced) {
  start_console("2");
  add_song("a", 60000);
  add_song("b", 60000);
  queue_row("k5", "a");
  queue_row("k6", "b");
  audio->timeline().restart();
  play_next_request(server());
  int64_t at = 0;
  for (int64_t press : GetParam().presses) {
    clock->advance(press - at);
    at = press;
    drive::click(win().button("超级按钮27"));
  }
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 clip 下面播放\n"
            "t=1500 clip 5\n"
            "t=1900 clip 点播的歌曲\n"
            "t=3400 volume 32767\n"
            "t=3400 song open a\n"
            "t=3400 song play 0\n" +
            std::string(GetParam().skipped_at) +
            "t=4400 volume 13107\n"
            "t=4400 clip 下面播放\n"
            "t=5900 clip 6\n"
            "t=6300 clip 点播的歌曲\n"
            "t=7800 volume 32767\n"
            "t=7800 song open b\n"
            "t=7800 song play 0\n");
  ASSERT_EQ(queue().row_count(), 1);
  EXPECT_EQ(head_song(), "b");
  EXPECT_EQ(caption(), "正在播放来自k6号机点播的“b”");
  EXPECT_FALSE(busy());
  clock->advance(5000);  // b plays on
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  EXPECT_EQ(head_song(), "b");
}

INSTANTIATE_TEST_SUITE_P(
    Presses, SkipDuringAnnouncement,
    ::testing::Values(SkipCase{"OnePress", {1000}, "t=4400 song close\n"},
                      SkipCase{"ThreePresses", {1000, 2000, 3000}, "t=4400 song close\n"},
                      SkipCase{"PressDuringTheHold", {3900}, "t=3900 song close\n"}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

// A skip pressed for a request whose song then ends within the start's
// hold has nothing left to act on: the next customer's request plays.
TEST_F(RequestQueue, SkipForASongThatEndsWithinTheHoldSparesTheNextRequest) {
  start_console("2");
  add_song("a", 500);
  add_song("b", 60000);
  queue_row("k5", "a");
  queue_row("k6", "b");
  play_next_request(server());
  clock->advance(1000);
  drive::click(win().button("超级按钮27"));
  finish_announcements();
  ASSERT_EQ(queue().row_count(), 1);
  EXPECT_EQ(head_song(), "b");
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  EXPECT_EQ(caption(), "正在播放来自k6号机点播的“b”");
}

TEST_F(RequestQueue, DeletingQueuedRequestsSparesTheHead) {
  start_console();
  queue_row("kl1", "a");
  queue_row("kl2", "b");
  queue_row("kl3", "c");
  queue().select_row(0);
  delete_queued_request(server());
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().style, ui::kInformationBox);
  EXPECT_EQ(dialogs->last().title, "提示:"_gbk);
  EXPECT_EQ(queue().row_count(), 3);
  queue().select_row(1);
  delete_queued_request(server());
  EXPECT_EQ(queue().row_count(), 2);
  EXPECT_EQ(queue().cell(1, 1), "c"_gbk);
  queue().select_row(-1);
  delete_queued_request(server());
  EXPECT_EQ(queue().row_count(), 2);
}

}  // namespace
}  // namespace hall::testing
