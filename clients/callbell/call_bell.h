#pragma once
// callbell: two buttons that call the network administrator or a waiter to
// this PC. A press asks the server first ("呼叫机名" + host name); the call
// itself goes out when the server answers "可以呼叫", and every answer to it
// is shown in a message box.
#include <memory>

#include "clients/common/client_entry.h"
#include "clients/common/client_frame.h"
#include "platform/ui/window.h"

namespace hall::callbell {

// The kinds of call, as pending_call_kind holds them.
enum CallKind : int { kCallAdmin = 0, kCallWaiter = 1 };

class CallBell : public client::ClientApp {
 public:
  CallBell();  // init_globals: builds CallBellWindow and wires its events
  ~CallBell() override;

  std::shared_ptr<ui::Window> main_window() override { return window_; }
  void free_globals_at_exit() override;
  ui::Window& win() { return *window_; }

  // Click of 超级按钮1 (kCallAdmin) or 超级按钮2 (kCallWaiter).
  void call_staff(int kind);
  // 客户1's arrival.
  void handle_call_message();

  client::ClientFrame frame{client::ClientProgram::callbell};
  int pending_call_kind = kCallAdmin;  // the button pressed last

 private:
  std::shared_ptr<ui::Window> window_;
};

}  // namespace hall::callbell
