#include "server/voice/volume.h"

#include <algorithm>
#include <climits>

#include "platform/ini/ini.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "server/core/hall_server.h"
#include "server/core/server_settings.h"
#include "server/voice/voice.h"

namespace hall {
namespace {

constexpr const char* kSongSlider = "滑块条2";
constexpr const char* kCallSlider = "滑块条3";

void set_level_of(HallServer& s, const char* slider) {
  int level = slider_level(s.g.volume_base_level, s.win().slider(slider).position());
  s.volume.volume_set(level, level);  // its result is not looked at
}

// The stored position as a number; a number beyond int stays at its end.
int read_volume(HallServer& s, const char* key) {
  long long v = to_int(ini_read(s.g.config_file_path, "shengyin"_gbk, Text::from_gbk(key)));
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

void write_volume(HallServer& s, const char* key, const char* slider) {
  bool saved = ini_write(s.g.config_file_path, "shengyin"_gbk, Text::from_gbk(key),
                         to_text(s.win().slider(slider).position()));
  if (!saved && !s.volume_save_failed) report_settings_write_failed();
  s.volume_save_failed = !saved;
}

}  // namespace

int slider_level(int base_level, int position) {
  return static_cast<int>(static_cast<double>(base_level) * position / 100.0);
}

void apply_call_volume(HallServer& s) { set_level_of(s, kCallSlider); }
void apply_song_volume(HallServer& s) { set_level_of(s, kSongSlider); }

void save_song_volume(HallServer& s) {
  write_volume(s, "dt", kSongSlider);
  // A playing or paused song (also one an announcement file holds paused)
  // is heard at the new level at once; otherwise the next song brings it.
  int state = s.song_player.media_state();
  if (state != kMediaClosed && state != kMediaStopped) set_level_of(s, kSongSlider);
}

// The call level is set before each announcement, never here.
void save_call_volume(HallServer& s) { write_volume(s, "hj", kCallSlider); }

void load_volume_settings(HallServer& s) {
  ui::Window& w = s.win();
  // A missing or non-numeric value gives 0, which the slider keeps within
  // its range 1 to 100.
  w.slider(kSongSlider).set_position(read_volume(s, "dt"));
  w.slider(kCallSlider).set_position(read_volume(s, "hj"));
  s.volume_opened = s.volume.volume_open(4104);
  if (!s.volume_opened)
    ui::message_box("系统音量控制打开失败,您将无法控制软件音量!"_gbk, ui::kWarningBox,
                    "打开失败!"_gbk);
  // Read also after a failed open: the levels are still issued.
  s.g.volume_base_level = s.volume.volume_read_level();
}

}  // namespace hall
