#include "clients/clientsetup/client_setup.h"

#include "clients/clientsetup/client_setup_window.h"
#include "clients/common/client_config.h"
#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialogs.h"

namespace hall::clientsetup {

Text skin_for_combo_index(int index) {
  switch (index) {
    case 0: return "skoh"_gbk;
    case 1: return "skinh"_gbk;
    case 2: return "elegance"_gbk;
    case 3: return "ouframe"_gbk;
  }
  return Text();
}

ClientSetup::ClientSetup() : window_(ui::Window::create(client_setup_window_spec())) {
  // The first skin is chosen when the window opens, whatever the file holds.
  window_->combo("组合框8").set_current(0);
  window_->on_created = [this] { load_client_settings(); };
  window_->button("按钮1").on_click = [this] { save_client_settings(); };
}

ClientSetup::~ClientSetup() {
  if (!window_->destroyed()) {
    window_->on_destroyed = nullptr;
    ui::window_destroy(*window_);
  }
}

void ClientSetup::load_client_settings() {
  win().edit("编辑框2").set_text(client::read_client_setting("serverip"));
  win().edit("编辑框1").set_text(client::read_client_setting("serverport"));
}

void ClientSetup::save_client_settings() {
  const Text file = client::client_ini_path();
  // Nothing is checked: what was typed is what the clients will read.
  std::vector<std::pair<Text, Text>> entries = {{"serverip"_gbk, win().edit("编辑框2").text()},
                                                {"serverport"_gbk, win().edit("编辑框1").text()}};
  Text skin = skin_for_combo_index(win().combo("组合框8").current());
  if (!skin.empty()) entries.push_back({"skin"_gbk, skin});
  // All three keys in one write: a file that cannot be written keeps all
  // it held, and that is said, never confirmed.
  if (!ini_write_all(file, "config"_gbk, entries)) {
    ui::message_box("配置文件读写出错!"_gbk + "\r\n"_gbk + shown_path(file), ui::kErrorBox, "失败!"_gbk);
    return;
  }
  ui::message_box("修改完成!"_gbk, ui::kInformationBox, "完成!"_gbk);
  program_exit();
}

}  // namespace hall::clientsetup
