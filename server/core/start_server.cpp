#include "server/core/start_server.h"

#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/ini/ini.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/skin.h"
#include "server/core/client_admin.h"
#include "server/core/console_layout.h"
#include "server/core/console_shell.h"
#include "server/core/hall_server.h"
#include "server/core/record_file_check.h"
#include "server/core/title_upload_channels.h"
#include "server/goods/goods_service.h"
#include "server/songs/song_library.h"
#include "server/songs/song_service.h"
#include "server/voice/scheme_radios.h"
#include "server/voice/voice.h"
#include "server/voice/volume.h"

namespace hall {
namespace {

Text config(HallServer& s, const char* section, const Text& key) {
  return ini_read(s.g.config_file_path, Text::from_gbk(section), key);
}
Text config(HallServer& s, const char* section, const char* key) {
  return config(s, section, Text::from_gbk(key));
}

// A check box is ticked only by exactly "1"; otherwise it keeps its design.
void tick_when_one(ui::CheckBox& box, const Text& value) {
  if (value == "1"_gbk) box.set_ticked(true);
}

[[noreturn]] void fatal(const char* text, const char* title) {
  ui::message_box(Text::from_utf8(text), ui::kErrorBox, Text::from_utf8(title));
  program_exit(kExitFailed);
}

}  // namespace

void start_server(HallServer& s) {
  ui::Window& w = s.win();

  // Temp files of writes that a killed process never finished.
  remove_write_leftovers(program_dir(), "config.ini"_gbk);
  remove_write_leftovers(program_dir() + "\\edb"_gbk, "data.dat"_gbk);
  remove_write_leftovers(program_dir() + "\\edb"_gbk, "edb.dat"_gbk);
  remove_write_leftovers(program_dir() + "\\上传歌曲"_gbk, "*"_gbk);
  // 1
  s.g.config_file_path = program_dir() + "\\config.ini"_gbk;
  // 2, 3, 4: the volume sliders, the wave-out volume control and its base level.
  load_volume_settings(s);
  // 5: the skin; the window height stays as designed.
  s.g.skin_name = config(s, "config", "skin");
  ui::skin_attach(skin_file_for(s.g.skin_name));
  // 6: the announcement scheme.
  load_announcement_scheme(s);
  // 7: rest hours.
  for (int hour = 0; hour < 24; ++hour) {
    Text key = hour == 0 ? "00"_gbk : to_text(hour);
    tick_when_one(w.check(rest_hour_box(hour)), config(s, "time", key));
  }
  // 8: the upload and song-add switches.
  tick_when_one(w.check("选择框5"), config(s, "config", "up"));
  tick_when_one(w.check("选择框6"), config(s, "config", "up1"));
  s.refuse_uploads = w.check("选择框5").ticked();
  // 9: the upload service.
  bool upload_started = s.upload_service.start(
      s.upload_port, [&s](const RpcCall& call) { return take_upload_call(s, call); });
  if (!upload_started) fatal("服务未能启动,可能端口被占用,请不要重复开启服务端!", "启动失败");
  // 10: the service port. A port held by another program is said as a held
  // upload port is: no client could ever reach this copy. A number past the
  // port range opens nothing rather than a wrapped port, and says nothing.
  Text port = config(s, "config", "port");
  int64_t port_number = to_int(port);
  const bool in_range = port_number >= 0 && port_number <= 65535;
  if (!s.service_server.listen(in_range ? static_cast<int>(port_number) : -1) && in_range)
    fatal("服务未能启动,可能端口被占用,请不要重复开启服务端!", "启动失败");
  // 11, 12: the prompt lists.
  load_daily_prompts(s);
  load_interval_prompts(s);
  // 13
  w.edit("编辑框9").set_text(port);
  // 14: the idle-play list.
  load_idle_play_list(s);
  // 15
  tick_when_one(w.check("选择框4"), config(s, "config", "free"));
  Text freel = config(s, "config", "freel");
  if (freel == "0"_gbk) w.combo("组合框2").set_current(0);
  if (freel == "1"_gbk) w.combo("组合框2").set_current(1);
  // 16: the call interval, in both combos.
  Text spaced = config(s, "config", "spaced");
  if (spaced == "0"_gbk || spaced == "1"_gbk || spaced == "2"_gbk || spaced == "3"_gbk) {
    int item = static_cast<int>(to_int(spaced));
    w.combo("组合框3").set_current(item);
    w.combo("组合框1").set_current(item);
  } else {
    ui::message_box("配置文件出错!请检查."_gbk, ui::kErrorBox, "出错"_gbk);
  }
  // 17: the idle delay, as stored (a missing key empties the box).
  w.edit("编辑框7").set_text(config(s, "config", "freej"));
  // 18
  w.list("超级列表框6").set_visible(false);
  // 19
  s.g.upload_folder_path = program_dir() + "\\上传歌曲"_gbk;
  s.g.song_folder_path = program_dir() + "\\歌曲"_gbk;
  // 20, 21, 22
  load_blacklist(s);
  load_product_catalogue_text(s);
  load_client_pc_list(s);
  // 23
  s.timer("时钟3").set_interval(1000);
  // 24
  w.list("超级列表框11").set_visible(false);
  // 25, 26: the library list fills on a worker while the catalogue is built.
  start_song_library_scan(s);
  build_song_catalogue(s);
  // Then: a password that opens no record file is said once.
  report_record_files_that_do_not_open();
}

void end_on_destroy(HallServer& s) {
  file_close_all();
  program_exit();
}

}  // namespace hall
