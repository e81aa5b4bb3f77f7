#pragma once
// A started console with songs in its library folder, the song volume at
// 50 and the call volume at 20 (levels 32767 and 13107), idle play set by
// the test, and helpers to queue rows as the service channel does.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/files.h"
#include "server/songs/song_playback.h"
#include "server/songs/idle_play.h"
#include "server/songs/song_service.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {

class SongTest : public ConsoleTest {
 protected:
  static constexpr int kSongLevel = 32767;
  static constexpr int kCallLevel = 13107;

  // `idle`: [config] free; `delay`: freej.
  void start_console(const char* plan = "2", const char* idle = "0", const char* delay = "60") {
    set_config("shengyin", "dt", "50"_gbk);
    set_config("shengyin", "hj", "20"_gbk);
    set_config("config", "plan", Text::from_utf8(plan));
    set_config("config", "free", Text::from_utf8(idle));
    set_config("config", "freel", "0"_gbk);
    set_config("config", "freej", Text::from_utf8(delay));
    start();
    ASSERT_FALSE(program_ended);
    // Rest hours come from the clock; tests set the flag themselves.
    server().timer("时钟9").set_interval(0);
    server().g.rest_hour_flag = 0;
  }

  // A song of the library that plays for `ms`.
  void add_song(const char* name, int64_t ms) {
    std::filesystem::path file = path() / "歌曲" / (std::string(name) + ".mp3");
    std::ofstream(file).put('x');
    audio->set_length(std::string(name) + ".mp3", ms);
  }

  // A row as the service channel appends it.
  void queue_row(const char* machine, const char* song, const char* address = "",
                 const char* target = "") {
    ui::ListView& q = queue();
    int row = q.insert_row(-1, Text::from_utf8(machine));
    q.set_cell(row, 1, Text::from_utf8(song));
    q.set_cell(row, 2, "9时5分"_gbk);
    q.set_cell(row, 3, Text::from_utf8(address));
    q.set_cell(row, 4, Text::from_utf8(target));
  }

  ui::ListView& queue() { return win().list("超级列表框1"); }
  MediaPlayer& song() { return server().song_player; }
  std::string caption() { return win().label("透明标签1").text().to_utf8(); }
  std::string heard(bool with_time = true) {
    finish_announcements();
    return audio->timeline().text(with_time);
  }
  std::string head_song() { return queue().cell(0, 1).to_utf8(); }
  bool busy() { return win().check("选择框2").ticked(); }
  bool running(const char* timer) { return server().timer(timer).running(); }
};

}  // namespace hall::testing
