#pragma once
// clientsetup: shows and writes client.ini in its own program folder, so
// that the clients installed beside it find their server at their next
// start. It talks to no server and attaches no skin.
#include <memory>

#include "clients/common/client_entry.h"
#include "platform/ui/window.h"

namespace hall::clientsetup {

// The skin names by the index of 组合框8.
Text skin_for_combo_index(int index);

class ClientSetup : public client::ClientApp {
 public:
  ClientSetup();  // builds ClientSetupWindow and wires its events
  ~ClientSetup() override;

  std::shared_ptr<ui::Window> main_window() override { return window_; }
  ui::Window& win() { return *window_; }

  // Window created: the stored address and port into the boxes.
  void load_client_settings();
  // 按钮1: writes the three keys as shown, confirms, ends the program.
  void save_client_settings();

 private:
  std::shared_ptr<ui::Window> window_;
};

}  // namespace hall::clientsetup
