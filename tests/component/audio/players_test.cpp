// Both players on real files through SDL (the dummy driver in tests: it
// consumes audio at real speed, so files really play, pause and end).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/audio/media_player.h"
#include "tests/fixtures/audio/fixtures.h"
#include "tests/support/temp_dir.h"

namespace hall {
namespace {

using testing::audio_fixture;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls every 10 ms and checks once more after the limit, so a condition that turns true right at
// the limit still passes.
bool wait_until(const std::function<bool()>& done, int limit_ms) {
  for (int waited = 0; waited < limit_ms; waited += 10) {
    if (done()) return true;
    sleep_ms(10);
  }
  return done();
}

struct SongCase {
  const char* file;
  int64_t min_ms, max_ms;
};

// SDL alone says 1.7 s for the VBR file without Xing header; it is 3 s long.
TEST(SongPlayer, LengthIsRightForCbrAndVbrWithAndWithoutXing) {
  // The VBR file without a Xing header gets the widest upper bound, 3200 ms, since its length has
  // to be worked out from the stream itself.
  for (SongCase c :
       {SongCase{"song_cbr.mp3", 2990, 3100}, SongCase{"song_vbr_xing.mp3", 2990, 3100},
        SongCase{"song_vbr_noxing.mp3", 2990, 3200}}) {
    SCOPED_TRACE(c.file);
    MediaPlayer song;
    ASSERT_TRUE(song.media_open(audio_fixture(c.file)));
    EXPECT_GE(song.media_length_ms(), c.min_ms);
    EXPECT_LE(song.media_length_ms(), c.max_ms);
    // media_length is in whole seconds: every case comes to 3.
    EXPECT_EQ(song.media_length(), 3);
  }
}

TEST(SongPlayer, WalksThroughEveryState) {
  MediaPlayer song;
  EXPECT_EQ(song.media_state(), kMediaClosed);
  ASSERT_TRUE(song.media_open(audio_fixture("song_vbr_noxing.mp3")));
  EXPECT_EQ(song.media_state(), kMediaStopped);  // open, not yet played
  EXPECT_EQ(song.media_position(), 0);

  song.media_play(song.media_position());
  EXPECT_EQ(song.media_state(), kMediaPlaying);
  sleep_ms(300);
  int64_t before_pause = song.media_position();
  // After 300 ms of sleep, the window of 150 to 600 ms leaves room for scheduling delay and device
  // start-up.
  EXPECT_GT(before_pause, 150);
  EXPECT_LT(before_pause, 600);

  song.media_pause();
  EXPECT_EQ(song.media_state(), kMediaPaused);
  int64_t paused_at = song.media_position();
  sleep_ms(200);
  EXPECT_EQ(song.media_position(), paused_at);  // a paused song stands still

  song.media_play(song.media_position());  // resume where it stood
  EXPECT_EQ(song.media_state(), kMediaPlaying);
  sleep_ms(200);
  // 200 ms of play after resuming should land between 100 and 400 ms past the pause point.
  EXPECT_GT(song.media_position(), paused_at + 100);
  EXPECT_LT(song.media_position(), paused_at + 400);

  // Playing from a position while already playing is a seek.
  song.media_play(2800);  // seek near the end
  EXPECT_GE(song.media_position(), 2800);
  ASSERT_TRUE(wait_until([&] { return song.media_state() == kMediaStopped; }, 2000));
  // A song that has ended reports its full length as its position, not 0.
  EXPECT_EQ(song.media_position(), song.media_length_ms());

  song.media_play(song.media_position());  // an ended song stays ended
  EXPECT_EQ(song.media_state(), kMediaStopped);
  song.media_play(0);
  EXPECT_EQ(song.media_state(), kMediaStopped);

  song.media_close();
  EXPECT_EQ(song.media_state(), kMediaClosed);
  EXPECT_EQ(song.media_position(), 0);
  song.media_play(0);  // nothing open: harmless
  song.media_pause();
  EXPECT_EQ(song.media_state(), kMediaClosed);
}

TEST(SongPlayer, PausedSongSoughtElsewherePlaysFromThere) {
  MediaPlayer song;
  ASSERT_TRUE(song.media_open(audio_fixture("song_cbr.mp3")));
  song.media_play(0);
  sleep_ms(100);
  song.media_pause();
  // A seek given while paused also resumes play. The 200 ms window allows for the time between the
  // call and the check.
  song.media_play(2000);
  EXPECT_EQ(song.media_state(), kMediaPlaying);
  EXPECT_GE(song.media_position(), 2000);
  EXPECT_LT(song.media_position(), 2200);
}

TEST(SongPlayer, OpeningAnotherFileReplacesThePlayingOne) {
  MediaPlayer song;
  ASSERT_TRUE(song.media_open(audio_fixture("song_cbr.mp3")));
  song.media_play(0);
  // The new file arrives stopped, and the length is that of the 1000 ms announcement, not the 3 s
  // song.
  ASSERT_TRUE(song.media_open(audio_fixture("ann_pcm.wav")));
  EXPECT_EQ(song.media_state(), kMediaStopped);
  EXPECT_EQ(song.media_length_ms(), 1000);
  // From 800 ms only about 200 ms remain, well inside the 1500 ms wait.
  song.media_play(800);
  EXPECT_EQ(song.media_state(), kMediaPlaying);
  EXPECT_TRUE(wait_until([&] { return song.media_state() == kMediaStopped; }, 1500));
}

// Every coding the announcement files come in.
TEST(AnnouncementPlayer, PlaysPausesResumesAndEndsEachWavCoding) {
  for (const char* file : {"ann_pcm.wav", "ann_ima.wav", "ann_ms.wav", "ann_mp3.wav"}) {
    SCOPED_TRACE(file);
    MediaPlayer ann(PlayerKind::announcement);
    ASSERT_TRUE(ann.media_open(audio_fixture(file)));
    // Lengths may differ by up to 160 ms between the four codings of the same one-second sound.
    EXPECT_NEAR(double(ann.media_length_ms()), 1000.0, 160.0);
    ann.media_play(ann.media_position());
    EXPECT_EQ(ann.media_state(), kMediaPlaying);
    sleep_ms(150);
    ann.media_pause();
    EXPECT_EQ(ann.media_state(), kMediaPaused);
    int64_t at = ann.media_position();
    // After 150 ms of play, the position must have moved by more than 50 ms.
    EXPECT_GT(at, 50);
    sleep_ms(100);
    EXPECT_EQ(ann.media_position(), at);
    ann.media_play(at);
    EXPECT_EQ(ann.media_state(), kMediaPlaying);
    // Seeks to 200 ms before the end so the wait stays short.
    ann.media_play(ann.media_length_ms() - 200);  // skip to near its end
    ASSERT_TRUE(wait_until([&] { return ann.media_state() != kMediaPlaying; }, 1500));
    EXPECT_EQ(ann.media_state(), kMediaStopped);
    ann.media_close();
    EXPECT_EQ(ann.media_state(), kMediaClosed);
  }
}

TEST(BothPlayers, SoundTogetherAndTheSongWaitsForTheFile) {
  MediaPlayer song;
  MediaPlayer ann(PlayerKind::announcement);
  ASSERT_TRUE(song.media_open(audio_fixture("song_cbr.mp3")));
  song.media_play(0);
  sleep_ms(100);
  ASSERT_TRUE(ann.media_open(audio_fixture("ann_ima.wav")));
  // Starting at 600 ms leaves about 400 ms of the announcement.
  ann.media_play(600);
  EXPECT_EQ(song.media_state(), kMediaPlaying);
  EXPECT_EQ(ann.media_state(), kMediaPlaying);

  song.media_pause();
  int64_t song_at = song.media_position();
  EXPECT_EQ(ann.media_state(), kMediaPlaying);
  // When the announcement ends, the song stays paused at its old position: it does not resume by
  // itself.
  ASSERT_TRUE(wait_until([&] { return ann.media_state() != kMediaPlaying; }, 1500));
  EXPECT_EQ(song.media_state(), kMediaPaused);
  EXPECT_EQ(song.media_position(), song_at);

  song.media_play(song.media_position());
  ann.media_close();
  // Closing the announcement leaves the resumed song playing.
  EXPECT_EQ(song.media_state(), kMediaPlaying);
  sleep_ms(100);
  EXPECT_GT(song.media_position(), song_at);
}

// Files that hold no playable audio: state 0, no crash, the next file plays.
TEST(BothPlayers, BadFilesDoNotStartAndTheNextFilePlays) {
  testing::TempDir dir;
  auto bad = testing::bad_audio_files();
  // The empty entry is never written (see below), so it stands for a file that does not exist.
  bad.push_back({"missing.mp3", ""});
  for (PlayerKind kind : {PlayerKind::song, PlayerKind::announcement}) {
    MediaPlayer player(kind);
    for (const auto& f : bad) {
      SCOPED_TRACE(f.file);
      std::string path = dir.file(f.file);
      if (f.file != "missing.mp3") testing::write_file(path, f.bytes);
      EXPECT_FALSE(player.media_open(path));
      // Play after a failed open must leave the player closed and do nothing.
      player.media_play(player.media_position());
      EXPECT_EQ(player.media_state(), kMediaClosed);
      EXPECT_EQ(player.media_length(), 0);
    }
    const char* good = kind == PlayerKind::song ? "song_cbr.mp3" : "ann_ms.wav";
    ASSERT_TRUE(player.media_open(audio_fixture(good)));
    player.media_play(0);
    EXPECT_EQ(player.media_state(), kMediaPlaying);
    player.media_close();
  }
}

// A file cut in the middle plays what it holds, then ends.
TEST(SongPlayer, FileCutHalfwayPlaysItsFirstHalf) {
  testing::TempDir dir;
  std::string mp3 = testing::read_file(audio_fixture("song_cbr.mp3"));
  // Half the bytes of a 3-second CBR file should hold about 1500 ms of audio.
  testing::write_file(dir.file("half.mp3"), mp3.substr(0, mp3.size() / 2));
  MediaPlayer song;
  ASSERT_TRUE(song.media_open(dir.file("half.mp3")));
  EXPECT_NEAR(double(song.media_length_ms()), 1500.0, 200.0);
  // Starts 200 ms before the cut so the end comes quickly.
  song.media_play(song.media_length_ms() - 200);
  EXPECT_TRUE(wait_until([&] { return song.media_state() == kMediaStopped; }, 1500));
}

}  // namespace
}  // namespace hall
