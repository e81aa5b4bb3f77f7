// One announcement script played on the real SDL output and on the simulated
// one: the simulation must log the same events in the same order, so that
// tests written against it hold for the real program.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/audio/media_player.h"
#include "platform/audio/sim_audio.h"
#include "platform/audio/sound.h"
#include "platform/audio/volume_control.h"
#include "platform/text/date_time.h"
#include "tests/fixtures/audio/fixtures.h"

namespace hall {
namespace {

using testing::audio_fixture;

// A song paused for a few clips and an announcement file, then resumed and
// played to its end; waits poll the players as the console's timers do.
void run_script(const std::function<void(int)>& wait) {
  MediaPlayer song;
  MediaPlayer ann(PlayerKind::announcement);
  VolumeControl vol;
  song.media_open(audio_fixture("song_cbr.mp3"));
  song.media_play(song.media_position());
  wait(300);
  song.media_pause();
  vol.volume_set(21626, 21626);
  for (const char* clip : {"clip.wav", "no_such_clip.wav", "clip.wav"}) {
    sound_play(audio_fixture(clip));
    wait(400);
  }
  ann.media_open(audio_fixture("ann_ima.wav"));
  ann.media_play(ann.media_position());
  while (ann.media_state() == kMediaPlaying) wait(100);
  song.media_play(song.media_position());
  ann.media_close();
  vol.volume_set(40000, 40000);
  wait(200);
  song.media_play(2700);
  while (song.media_state() == kMediaPlaying) wait(100);
  song.media_close();
}

TEST(SameScript, SimulatedTimelineHasTheRealOrderOfEvents) {
  set_audio_backend(nullptr);  // the SDL output (dummy driver in tests)
  AudioTimeline& real = audio_backend()->timeline();
  real.set_enabled(true);
  real.restart();
  run_script([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  std::string real_text = audio_backend()->timeline().text();
  real.set_enabled(false);

  int64_t now = DateTime::from_local(2026, 12, 12, 20, 0, 0).ms;
  set_time_source([&now] { return DateTime{now}; });
  auto sim = use_sim_audio();
  sim->timeline().restart();
  run_script([&now](int ms) { now += ms; });
  std::string sim_text = sim->timeline().text();
  set_audio_backend(nullptr);
  set_time_source({});

  SCOPED_TRACE("real:\n" + real_text + "simulated:\n" + sim_text);
  auto orders_only = [](const std::string& timed) {
    std::string out;
    size_t at = 0;
    while (at < timed.size()) {
      size_t nl = timed.find('\n', at);
      std::string line = timed.substr(at, nl - at);
      line = line.substr(line.find(' ') + 1);  // drop "t=..."
      // drop positions and levels: they differ by a few ms
      while (!line.empty() &&
             (isdigit(uint8_t(line.back())) || line.back() == ' ' || line.back() == '/'))
        line.pop_back();
      out += line + "\n";
      at = nl + 1;
    }
    return out;
  };
  EXPECT_EQ(orders_only(real_text), orders_only(sim_text));
  EXPECT_EQ(sim->timeline().text(false, false),
            "song open song_cbr\n"
            "song play\n"
            "song pause\n"
            "volume\n"
            "clip clip\n"
            "clip missing no_such_clip\n"
            "clip clip\n"
            "file open ann_ima\n"
            "file play\n"
            "file end\n"
            "song resume\n"
            "file close\n"
            "volume\n"
            "song play\n"
            "song end\n"
            "song close\n");
}

}  // namespace
}  // namespace hall
