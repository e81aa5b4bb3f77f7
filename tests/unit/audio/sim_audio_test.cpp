// The simulated backend: players and clips in virtual time, and the
// timeline that tests of announcements assert against.
#include "platform/audio/sim_audio.h"

#include <gtest/gtest.h>

#include "platform/audio/media_player.h"
#include "platform/audio/sound.h"
#include "platform/audio/volume_control.h"
#include "platform/text/date_time.h"
#include "tests/fixtures/audio/fixtures.h"

namespace hall {
namespace {

using testing::audio_fixture;

// Each test runs on a virtual clock held in now_: the installed time source reads it, so time
// passes only when wait() advances it, and every "t=" in an expected timeline counts from the
// restart in SetUp.
class SimAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The timeline shows this moment as t=0 after the restart below, so the fixed date never
    // appears in the expected text.
    now_ = DateTime::from_local(2026, 12, 12, 13, 0, 0).ms;
    set_time_source([this] { return DateTime{now_}; });
    sim_ = use_sim_audio();
    sim_->timeline().restart();
  }
  void TearDown() override {
    // Removing the backend and clearing the time source keeps the next test from running on this
    // test's simulator or clock.
    set_audio_backend(nullptr);
    set_time_source({});
  }
  // Nothing sleeps here; players compute their state and position from the clock when they are
  // asked.
  void wait(int64_t ms) { now_ += ms; }
  std::string timeline() { return sim_->timeline().text(); }

  int64_t now_ = 0;
  std::shared_ptr<SimAudioBackend> sim_;
};

// A length set on the simulator stands in for the file, so the path need not exist; 10000 ms reads
// back as a media_length of 10.
TEST_F(SimAudio, SongStatesFollowVirtualTime) {
  sim_->set_length("歌曲一.mp3", 10000);
  MediaPlayer song;
  ASSERT_TRUE(song.media_open("/hall/歌曲/歌曲一.mp3"));  // given a length: no file needed
  EXPECT_EQ(song.media_state(), kMediaStopped);
  EXPECT_EQ(song.media_length(), 10);
  song.media_play(0);
  wait(1200);
  EXPECT_EQ(song.media_position(), 1200);
  song.media_pause();
  wait(5000);
  EXPECT_EQ(song.media_state(), kMediaPaused);
  EXPECT_EQ(song.media_position(), 1200);
  song.media_play(song.media_position());
  // 1200 ms played plus 8799 gives 9999, one short of the length, so the song still plays; one
  // more ms reaches 10000 and it stops. The end is logged at 6200 + 8800 = 15000, since the pause
  // held the position at 1200 from t=1200 to t=6200.
  wait(8799);
  EXPECT_EQ(song.media_state(), kMediaPlaying);
  EXPECT_EQ(song.media_position(), 9999);
  wait(1);
  EXPECT_EQ(song.media_state(), kMediaStopped);
  // Playing an ended song starts nothing, so no entry for it appears between the end and the
  // close.
  song.media_play(song.media_position());  // ended: stays ended
  wait(500);
  song.media_close();
  EXPECT_EQ(timeline(),
            "t=0 song open 歌曲一\n"
            "t=0 song play 0\n"
            "t=1200 song pause 1200\n"
            "t=6200 song resume 1200\n"
            "t=15000 song end\n"
            "t=15500 song close\n");
}

// With no length set, lengths are read from real files: the song fixture gives 3, each WAV
// encoding about 1000 ms within 160. A file that fails to open leaves the player closed.
TEST_F(SimAudio, LengthsComeFromTheRealFiles) {
  MediaPlayer song;
  ASSERT_TRUE(song.media_open(audio_fixture("song_vbr_noxing.mp3")));
  EXPECT_EQ(song.media_length(), 3);
  MediaPlayer ann(PlayerKind::announcement);
  for (const char* f : {"ann_pcm.wav", "ann_ima.wav", "ann_ms.wav", "ann_mp3.wav"}) {
    ASSERT_TRUE(ann.media_open(audio_fixture(f))) << f;
    EXPECT_NEAR(double(ann.media_length_ms()), 1000.0, 160.0) << f;
  }
  testing::TempDir dir;
  for (const auto& bad : testing::bad_audio_files()) {
    testing::write_file(dir.file(bad.file), bad.bytes);
    EXPECT_FALSE(ann.media_open(dir.file(bad.file))) << bad.file;
    EXPECT_EQ(ann.media_state(), kMediaClosed);
  }
  EXPECT_FALSE(song.media_open(dir.file("missing.mp3")));
}

// A staff call as the voice announcements play it: the song paused, the
// call level, clips 400 ms apart, the song level and the song resumed.
TEST_F(SimAudio, TimelineShowsAWholeAnnouncement) {
  sim_->set_length("song.mp3", 200000);
  sim_->set_length("工作人员请注意.wav", 2000);
  sim_->set_length("k.wav", 350);
  sim_->set_length("1.wav", 350);
  MediaPlayer song;
  VolumeControl vol;
  song.media_open("/s/song.mp3");
  song.media_play(0);
  // The clips start from a song position of 61999, the value logged at the pause and again at the
  // resume.
  wait(61999);

  song.media_pause();
  vol.volume_set(21626, 21626);
  const char* clips[] = {"工作人员请注意.wav", "k.wav", "区.wav", "1.wav"};
  for (const char* c : clips) {
    // 区.wav has no set length, so it is logged as "clip missing" yet still takes its 400 ms slot.
    sound_play(std::string("/hall/sound/真人语音/") + c);
    wait(400);
  }
  // After four 400 ms steps the clock is at 63599. The 350 ms clips ended at 62749 and 63549, but
  // the 2000 ms header started at 61999 runs until 63999.
  EXPECT_EQ(sim_->clips_sounding(), 1);  // the header is still speaking
  song.media_play(song.media_position());
  vol.volume_set(40000, 40000);
  EXPECT_EQ(timeline(),
            "t=0 song open song\n"
            "t=0 song play 0\n"
            "t=61999 song pause 61999\n"
            "t=61999 volume 21626\n"
            "t=61999 clip 工作人员请注意\n"
            "t=62399 clip k\n"
            "t=62799 clip missing 区\n"
            "t=63199 clip 1\n"
            "t=63599 song resume 61999\n"
            "t=63599 volume 40000\n");
  EXPECT_EQ(vol.volume_read_level(), 40000);
}

// The end of a file is logged at the moment it ended, before what came
// after, even when nobody looked at the player in between.
TEST_F(SimAudio, FileEndIsLoggedAtItsOwnTime) {
  // An announcement player is logged as "file", where a default player is logged as "song".
  sim_->set_length("请网管到服务台.wav", 2500);
  sim_->set_length("a.wav", 100);
  MediaPlayer ann(PlayerKind::announcement);
  ann.media_open("/d/请网管到服务台.wav");
  ann.media_play(ann.media_position());
  wait(3000);
  sound_play("/c/a.wav");
  // The 2500 ms file ended during the 3000 ms wait; its end is logged at t=2500, ahead of the clip
  // at t=3000.
  EXPECT_EQ(timeline(),
            "t=0 file open 请网管到服务台\n"
            "t=0 file play 0\n"
            "t=2500 file end\n"
            "t=3000 clip a\n");
  EXPECT_EQ(ann.media_state(), kMediaStopped);
  // An ended player keeps its position at the length.
  EXPECT_EQ(ann.media_position(), 2500);
}

TEST_F(SimAudio, TimelineReadsWithoutTimesOrValuesToCompareOrders) {
  sim_->set_length("x.mp3", 1000);
  // The name given to the player replaces "song" in the log; the file name is logged without its
  // folder or extension.
  MediaPlayer song(PlayerKind::song, "media1");
  song.media_open("x.mp3");
  song.media_play(300);
  wait(100);
  song.media_pause();
  // text(false, false) drops both the times and the values, such as the play position 300, so only
  // the order of events is compared.
  EXPECT_EQ(sim_->timeline().text(false, false), "media1 open x\nmedia1 play\nmedia1 pause\n");
}

TEST_F(SimAudio, VolumeOpenCanBeMadeToFail) {
  VolumeControl vol;
  EXPECT_TRUE(vol.volume_open());
  sim_->set_output_ok(false);
  // Once the simulator reports the output as not ok, the open fails and the level reads as full
  // scale.
  EXPECT_FALSE(vol.volume_open());
  EXPECT_EQ(vol.volume_read_level(), kVolumeFullScale);
  vol.volume_set(100, 200);
  // Unequal left and right levels are logged as "100/200", where equal ones show a single value.
  EXPECT_EQ(timeline(), "t=0 volume 100/200\n");
}

}  // namespace
}  // namespace hall
