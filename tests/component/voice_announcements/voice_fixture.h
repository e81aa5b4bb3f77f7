#pragma once
// A started console with the song volume at 50 and the call volume at 20
// (levels 32767 and 13107 of the simulated 65535), and a song to play.
#include <string>

#include "platform/files/files.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {

class VoiceTest : public ConsoleTest {
 protected:
  static constexpr int kSongLevel = 32767;
  static constexpr int kCallLevel = 13107;

  void start_with_plan(const char* plan) {
    set_config("shengyin", "dt", "50"_gbk);
    set_config("shengyin", "hj", "20"_gbk);
    set_config("config", "plan", Text::from_gbk(plan));
    start();
    ASSERT_FALSE(program_ended);
  }

  MediaPlayer& song() { return server().song_player; }

  // A five-minute song, playing for `played_ms`; the timeline then starts
  // from zero.
  void play_song(int played_ms = 1200) {
    audio->set_length("song.mp3", 300000);
    ASSERT_TRUE(song().media_open(native_path(folder() + "\\歌曲\\song.mp3"_gbk)));
    song().media_play(0);
    clock->advance(played_ms);
    audio->timeline().restart();
  }

  std::string heard() {
    finish_announcements();
    return audio->timeline().text();
  }
};

}  // namespace hall::testing
