#include "server/core/console_shell.h"

#include <map>

#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image.h"
#include "platform/ui/skin.h"
#include "server/core/console_layout.h"
#include "server/core/hall_server.h"
#include "server/core/server_settings.h"

namespace hall {
Bytes console_icon() {
  Bytes icon = file_read_all(program_dir() + "\\icons\\hallserver.png"_gbk);
  // Without a picture there is no tray icon to bring a closed console back.
  return ui::is_picture(icon) ? icon : ui::builtin_icon();
}

namespace {

// Hides the console into the tray, but only when its icon shows: a console
// hidden without one could only be killed. Otherwise it stays minimised.
void hide_into_tray(ui::Window& w) {
  if (w.tray_icon_shown()) w.set_visible(false);
}

}  // namespace

Text skin_file_for(const Text& name) {
  bool known = name == "skoh"_gbk || name == "skinh"_gbk || name == "elegance"_gbk || name == "ouframe"_gbk;
  return program_dir() + "\\skin\\"_gbk + (known ? name : "skoh"_gbk) + ".she"_gbk;
}

void minimize_to_tray(HallServer& s) {
  ui::Window& w = s.win();
  if (w.window_state() != ui::kMinimised) {
    // Restored from the task bar where no tray exists: back on screen.
    if (w.visible()) s.hidden_in_tray = false;
    return;
  }
  // Only the user's own minimise: closing to the tray minimises too, and
  // its icon keeps no tip.
  if (s.hidden_in_tray) return;
  s.hidden_in_tray = true;
  w.tray_icon_set(console_icon(), "Quivelt大厅语音系统-2.0"_gbk);
  hide_into_tray(w);
}

int close_to_tray(HallServer& s) {
  ui::Window& w = s.win();
  s.hidden_in_tray = true;
  w.tray_icon_set(console_icon());
  w.set_window_state(ui::kMinimised);
  hide_into_tray(w);
  return 0;
}

void handle_tray_event(HallServer& s, int type) {
  if (type == ui::kTrayDoubleClick) show_console(s);
  if (type == ui::kTrayRightClick) s.win().tray_menu_popup("菜单一");
}

void show_console(HallServer& s) {
  s.hidden_in_tray = false;
  s.win().set_visible(true);
  s.win().set_window_state(ui::kNormal);
}

void confirm_exit(HallServer& s, bool from_tray) {
  int answer = ui::message_box("您是否要退出Quivelt大厅语音系统?"_gbk, ui::kQuestionBox, "确认"_gbk);
  if (answer != ui::kYes) return;
  if (from_tray) s.win().tray_icon_set(Bytes{});
  program_exit();
}

void switch_main_tab(HallServer& s, int page) { s.win().tabs("高级选择夹1").set_current_page(page); }

void apply_skin(HallServer& s, const Text& name) {
  static const std::map<Text, int> heights = {
      {"skoh"_gbk, 530}, {"skinh"_gbk, 525}, {"elegance"_gbk, 522}, {"ouframe"_gbk, 513}};
  ui::skin_attach(program_dir() + "\\skin\\"_gbk + name + ".she"_gbk);
  if (!ini_write(program_dir() + "\\config.ini"_gbk, "config"_gbk, "skin"_gbk, name)) report_settings_write_failed();
  auto it = heights.find(name);
  if (it != heights.end()) s.win().resize(s.win().width(), it->second);
}

void show_list_popup(HallServer& s, std::string_view list_name) {
  static const std::map<std::string, std::string, std::less<>> menus = {
      {"超级列表框1", "菜单"},     {"超级列表框2", "菜单三"},   {"超级列表框3", "菜单四"},
      {"超级列表框5", "菜单五"},   {"超级列表框8", "菜单六"},   {"超级列表框9", "菜单七"},
      {"超级列表框7", "商品进入"}, {"超级列表框10", "服务器点播"}, {"超级列表框11", "服务器点播"},
      {"超级列表框4", "上传菜单"}, {"超级列表框6", "上传菜单"}};
  auto it = menus.find(list_name);
  if (it == menus.end()) return;
  // The uploaded-song lists pop their menu only over a selected row.
  bool needs_row = list_name == "超级列表框4" || list_name == "超级列表框6";
  if (needs_row && s.win().list(list_name).selected_row() < 0) return;
  s.win().menu_popup(it->second, ui::mouse_x(), ui::mouse_y());
}

void clear_staff_calls(HallServer& s) { s.win().list("超级列表框2").clear(); }

}  // namespace hall
