// ClientTitleWindow: the window title every client shows.
#include "platform/files/files.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"
#include "server/core/client_look_windows.h"
#include "server/core/server_settings.h"

namespace hall {
namespace {

using ui::ControlSpec;
using ui::Kind;

Text config_file() { return program_dir() + "\\config.ini"_gbk; }

}  // namespace

ui::WindowSpec client_title_window_spec() {
  ui::WindowSpec s;
  s.name = "ClientTitleWindow";
  s.caption = "客户端窗品标题修改"_gbk;
  s.width = 402;
  s.height = 103;
  s.controls = {
      control(Kind::TransparentLabel, "", 10, 18, 70, 18, "窗口标题:"),
      control(Kind::EditBox, "编辑框1", 80, 15, 305, 24),
      control(Kind::PushButton, "按钮1", 210, 60, 80, 28, "保存"),
      control(Kind::PushButton, "按钮2", 305, 60, 80, 28, "关闭"),
  };
  return s;
}

// Fills the edit box from key bt of section [bt]; it is wired as on_created, so it runs each time
// a fresh window is built.
void load_client_title(ui::Window& w) {
  w.edit("编辑框1").set_text(ini_read(config_file(), "bt"_gbk, "bt"_gbk));
}

void save_client_title(ui::Window& w) {
  // On a failed write, report_settings_write_failed speaks and no success box is shown; either way
  // the window stays open.
  if (!ini_write(config_file(), "bt"_gbk, "bt"_gbk, w.edit("编辑框1").text())) {
    report_settings_write_failed();
    return;
  }
  ui::message_box("修改成功"_gbk, ui::kInformationBox, "成功!"_gbk);
}

// After this, open_client_title_window builds a new window, so the next opening reloads the title
// from config.ini.
void close_client_title_window(ui::Window& w) { ui::window_destroy(w); }

}  // namespace hall
