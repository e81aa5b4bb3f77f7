/*
 * Writes the console's settings page to config.ini and sets the flag for the current rest hour.
 * save_server_settings reads each control and writes its key through one lambda that remembers any
 * failed write. It confirms the change only when every write succeeded. An empty port box stops it
 * before anything is written.
 */
#include "server/core/server_settings.h"

#include "platform/events/program_life.h"
#include "platform/ini/ini.h"
#include "platform/text/date_time.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "server/core/console_layout.h"
#include "server/core/hall_server.h"

namespace hall {
namespace {

Text flag(bool on) { return on ? "1"_gbk : "0"_gbk; }

}  // namespace

void save_server_settings(HallServer& s) {
  ui::Window& w = s.win();
  const Text& file = s.g.config_file_path;
  bool all_written = true;
  auto write = [&](const char* section, const Text& key, const Text& value) {
    // ini_write runs before the check, so the later keys are still written after a failure, and a
    // false once set stays false.
    all_written = ini_write(file, Text::from_gbk(section), key, value) && all_written;
  };
  // 1
  if (w.edit("编辑框9").text().empty()) {
    ui::message_box("服务端端口为能为空"_gbk, ui::kErrorBox, "失败"_gbk);
    return;
  }
  // 2 - 4
  write("config", "free"_gbk, flag(w.check("选择框4").ticked()));
  // Item 0 writes "0". Any other item writes "1", and so does no selection (-1).
  write("config", "freel"_gbk, w.combo("组合框2").current() == 0 ? "0"_gbk : "1"_gbk);
  write("config", "freej"_gbk, w.edit("编辑框7").text());
  // 5
  int interval_item = w.combo("组合框3").current();
  // Only items 0 to 3 are written; item 2, for example, writes "2". With no selection (-1), spaced
  // is left as it was and an error shows, but saving goes on.
  if (interval_item >= 0 && interval_item <= 3)
    write("config", "spaced"_gbk, to_text(interval_item));
  else
    ui::message_box("配置文件出错!请检查."_gbk, ui::kErrorBox, "出错"_gbk);
  // 6
  write("config", "port"_gbk, w.edit("编辑框9").text());
  // 7: hours 1 to 23, then hour 0 under "00".
  for (int hour = 1; hour <= 23; ++hour) write("time", to_text(hour), flag(w.check(rest_hour_box(hour)).ticked()));
  // Hour 0 is stored under the key "00", not "0".
  write("time", "00"_gbk, flag(w.check(rest_hour_box(0)).ticked()));
  // 8
  Text plan;
  if (w.radio("单选框1").ticked()) plan = "1"_gbk;
  else if (w.radio("单选框2").ticked()) plan = "2"_gbk;
  else if (w.radio("单选框3").ticked()) plan = "3"_gbk;
  // With no plan ticked, program_exit(kExitFailed) is called, and the keys written above stay
  // written.
  if (plan.empty()) {
    ui::message_box("配置文件读写出错!"_gbk, ui::kErrorBox, "失败!"_gbk);
    program_exit(kExitFailed);
  }
  write("config", "plan"_gbk, plan);
  // 9, 10
  write("config", "up"_gbk, flag(w.check("选择框5").ticked()));
  write("config", "up1"_gbk, flag(w.check("选择框6").ticked()));
  // 11: a failed write is no success.
  if (!all_written) {
    // Keys are written one at a time, so some may already be saved when this failure is reported.
    report_settings_write_failed();
    return;
  }
  ui::message_box("修改成功!重启软件后生效!"_gbk, ui::kInformationBox, "修改成功!"_gbk);
}

void report_settings_write_failed() {
  ui::message_box("配置文件读写出错!"_gbk, ui::kErrorBox, "失败!"_gbk);
}

void update_rest_flag(HallServer& s) {
  // The flag follows the box of the current hour; at 14:30, for example, it is the box for hour
  // 14.
  int hour = hour_of(time_now());
  s.g.rest_hour_flag = s.win().check(rest_hour_box(hour)).ticked() ? 1 : 0;
}

}  // namespace hall
