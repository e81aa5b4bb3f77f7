// Purchase and staff-call announcements on the simulated audio timeline:
// the clips, their waits, the song paused and resumed, the levels.
#include <gtest/gtest.h>

#include "platform/text/text_ops.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/voice/voice.h"
#include "tests/component/voice_announcements/voice_fixture.h"

namespace hall::testing {
namespace {

using StaffAnnouncement = VoiceTest;

// Sets the caller's name and call kind, then announces. Kind 1 ends with 需要服务员帮助 and kind 0 with
// 需要网管帮助.
void call_staff(HallServer& s, const char* name, int kind) {
  s.g.caller_machine_name = Text::from_utf8(name);
  s.g.last_call_kind = kind;
  announce_staff_call(s);
}

// Sets the buyer's name, then announces; the tail clip is 购买商品.
void buy(HallServer& s, const char* name) {
  s.g.purchase_machine_name = Text::from_utf8(name);
  announce_purchase(s);
}

// Scheme 1 spells each byte of the name. The volume drops to 13107 and the song pauses at 1200.
// The header lasts 2000, then k, l, 1, 3, 2 follow 400 apart, from 2000 to 3600. The tail starts
// at 4000 and lasts 2000, so the song resumes at 1200 at t=6000 and the volume returns to 32767.
TEST_F(StaffAnnouncement, WaiterCallSpellsTheNameUnderScheme1AndResumesTheSong) {
  start_with_plan("1");
  play_song(1200);
  call_staff(server(), "kl132", 1);
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 song pause 1200\n"
            "t=0 clip 工作人员请注意\n"
            "t=2000 clip k\n"
            "t=2400 clip l\n"
            "t=2800 clip 1\n"
            "t=3200 clip 3\n"
            "t=3600 clip 2\n"
            "t=4000 clip 需要服务员帮助\n"
            "t=6000 song resume 1200\n"
            "t=6000 volume 32767\n");
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

// Scheme 2 reads the digits as a number: 132 is said as 1 百 3 十 2. The header lasts 1500 here, and
// each clip 400.
TEST_F(StaffAnnouncement, PurchaseReadsTheNumberUnderScheme2) {
  start_with_plan("2");
  play_song(5000);
  buy(server(), "kl132");
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 song pause 5000\n"
            "t=0 clip 工作人员请注意\n"
            "t=1500 clip 1\n"
            "t=1900 clip 百\n"
            "t=2300 clip 3\n"
            "t=2700 clip 十\n"
            "t=3100 clip 2\n"
            "t=3500 clip 购买商品\n"
            "t=5500 song resume 5000\n"
            "t=5500 volume 32767\n");
}

// Scheme 3 says the first letter, 区, then the number: pc105 gives p 区 1 百 0 5, and 区 takes 500
// (1900 to 2400).
TEST_F(StaffAnnouncement, AdministratorCallSaysTheZoneUnderScheme3) {
  start_with_plan("3");
  play_song();
  call_staff(server(), "pc105", 0);
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 song pause 1200\n"
            "t=0 clip 工作人员请注意\n"
            "t=1500 clip p\n"
            "t=1900 clip 区\n"
            "t=2400 clip 1\n"
            "t=2800 clip 百\n"
            "t=3200 clip 0\n"
            "t=3600 clip 5\n"
            "t=4000 clip 需要网管帮助\n"
            "t=6000 song resume 1200\n"
            "t=6000 volume 32767\n");
}

// A single digit, 7, is said without 百 or 十.
TEST_F(StaffAnnouncement, OneDigitNameStillOpensWithTheHeader) {
  start_with_plan("2");
  play_song();
  buy(server(), "pc7");
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 song pause 1200\n"
            "t=0 clip 工作人员请注意\n"
            "t=1500 clip 7\n"
            "t=1900 clip 购买商品\n"
            "t=3900 song resume 1200\n"
            "t=3900 volume 32767\n");
}

// None of these names gives a clip under scheme 2: only pause and resume at t=0. The timeline
// restarts for each name.
TEST_F(StaffAnnouncement, NameWithNothingToSayOnlyPausesAndResumes) {
  start_with_plan("2");
  play_song();
  const char* silent = "t=0 volume 13107\n"
                       "t=0 song pause 1200\n"
                       "t=0 song resume 1200\n"
                       "t=0 volume 32767\n";
  for (const char* name : {"pc0", "abc", "PC-1234", ""}) {
    audio->timeline().restart();
    call_staff(server(), name, 0);
    EXPECT_EQ(heard(), silent) << name;
  }
}

// Unlike pc0, the name 000 still gets its header and tail, with no number between them.
TEST_F(StaffAnnouncement, ZeroDigitsStillSpeakHeaderAndTail) {
  start_with_plan("2");
  play_song();
  buy(server(), "000");
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 song pause 1200\n"
            "t=0 clip 工作人员请注意\n"
            "t=1500 clip 购买商品\n"
            "t=3500 song resume 1200\n"
            "t=3500 volume 32767\n");
}

// text(false, false) drops times and levels. Two calls in a row each end with the tail of their
// own kind.
TEST_F(StaffAnnouncement, EachCallEndsWithItsOwnTail) {
  start_with_plan("2");
  call_staff(server(), "k5", 1);
  call_staff(server(), "k5", 0);
  finish_announcements();
  EXPECT_EQ(audio->timeline().text(false, false),
            "volume\nclip 工作人员请注意\nclip 5\nclip 需要服务员帮助\nvolume\n"
            "volume\nclip 工作人员请注意\nclip 5\nclip 需要网管帮助\nvolume\n");
}

// Bytes that cannot name a recording by themselves (signs of a path, half
// a Chinese character) are silent slots that keep their wait.
TEST_F(StaffAnnouncement, BytesThatCannotNameAClipAreSilentSlots) {
  start_with_plan("1");
  // Only 'a' is heard, yet the tail starts at 4800 = 2000 + 7 × 400: 'a' and six silent byte
  // slots, each keeping its wait. No song is open, so nothing pauses.
  call_staff(server(), "a/..\\机", 1);
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 clip 工作人员请注意\n"
            "t=2000 clip a\n"
            "t=4800 clip 需要服务员帮助\n"
            "t=6800 volume 32767\n");
}

// A legal 64-byte host name: too long to spell byte by byte, announced by
// its number under the other schemes.
TEST_F(StaffAnnouncement, OverlongNameIsSpokenOnlyByTheBoundedSchemes) {
  // Sixty-three a's and "1": 64 bytes. The radios 单选框1 to 单选框3 choose schemes 1 to 3. Scheme 1
  // says nothing at all, not even the header; scheme 2 says 1, and scheme 3 says a 区 1.
  Text name = text_repeat("a"_gbk, 63) + "1"_gbk;  // 64 bytes
  start_with_plan("1");
  struct Case { const char* radio; const char* said; } cases[] = {
      {"单选框1", ""}, {"单选框2", "clip 1\n"}, {"单选框3", "clip a\nclip 区\nclip 1\n"}};
  for (const Case& c : cases) {
    ui::drive::click(win().radio(c.radio));
    ui::drive::settle();
    audio->timeline().restart();
    call_staff(server(), name.to_utf8().c_str(), 1);
    finish_announcements();
    // text(false) drops times but keeps levels.
    std::string h = audio->timeline().text(false);
    std::string around = std::string("clip 工作人员请注意\n") + c.said + "clip 需要服务员帮助\n";
    EXPECT_EQ(h, *c.said ? "volume 13107\n" + around + "volume 32767\n"
                         : "volume 13107\nvolume 32767\n") << c.radio;
  }
}

TEST_F(StaffAnnouncement, NoSongOpenTheClipsPlayAlone) {
  start_with_plan("2");
  audio->timeline().restart();
  // No song is open: no pause or resume lines, and the song stays closed.
  buy(server(), "k5");
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 clip 工作人员请注意\n"
            "t=1500 clip 5\n"
            "t=1900 clip 购买商品\n"
            "t=3900 volume 32767\n");
  EXPECT_EQ(song().media_state(), kMediaClosed);
}

// A song the operator paused is paused too when the announcement starts,
// so it plays again at the end.
TEST_F(StaffAnnouncement, SongPausedByTheOperatorPlaysAgainAfterwards) {
  start_with_plan("2");
  play_song(1200);
  // The operator pauses first, and ten seconds go by; the announcement still resumes the song at
  // 1200 and leaves it playing.
  song().media_pause();
  clock->advance(10000);
  audio->timeline().restart();
  buy(server(), "pc7");
  finish_announcements();
  EXPECT_EQ(audio->timeline().text(false),
            "volume 13107\nclip 工作人员请注意\nclip 7\nclip 购买商品\n"
            "song resume 1200\nvolume 32767\n");
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

// While an announcement file is under way (时钟10 running) its end resumes
// the song; the call leaves it paused but sets the song level.
TEST_F(StaffAnnouncement, CallDuringAnAnnouncementFileLeavesTheSongPaused) {
  start_with_plan("2");
  play_song(1200);
  // A ten-second announcement file holds the song paused (时钟10 runs).
  audio->set_length("促销网吧商品", 10000);
  play_announcement_file(server(), "促销网吧商品"_gbk);
  audio->timeline().restart();
  call_staff(server(), "pc7", 0);
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 clip 工作人员请注意\n"
            "t=1500 clip 7\n"
            "t=1900 clip 需要网管帮助\n"
            "t=3900 volume 32767\n");
  // The song stays paused at 1200, for the announcement file's end to resume.
  EXPECT_EQ(song().media_state(), kMediaPaused);
  EXPECT_EQ(song().media_position(), 1200);
}

TEST_F(StaffAnnouncement, SchemeChosenOnTheConsoleAppliesAtOnce) {
  start_with_plan("1");
  // The radio takes effect at once: KL12 gives k 区 1 十 2, the letter said in lower case.
  ui::drive::click(win().radio("单选框3"));
  ui::drive::settle();
  buy(server(), "KL12");
  finish_announcements();
  EXPECT_EQ(audio->timeline().text(false, false),
            "volume\nclip 工作人员请注意\nclip k\nclip 区\nclip 1\nclip 十\nclip 2\n"
            "clip 购买商品\nvolume\n");
}

}  // namespace
}  // namespace hall::testing
