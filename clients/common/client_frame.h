#pragma once
// The frame that songdesk, shopmenu and callbell share: at the main
// window's creation it reads client.ini, attaches the skin and opens the two
// connections to hallserver (客户1 for the client's own channel, 客户2 for the
// title); it sets the caption from the title, and it ends the program when
// the server drops 客户1.
//
//   ClientFrame frame(ClientProgram::callbell);
//   frame.set_main_window(window.get());
//   frame.on_first_message = [&] { handle_call_message(...); };
//   window->on_created = [&] { frame.connect_at_startup(); };
#include <functional>

#include "clients/common/client_config.h"
#include "platform/net/tcp_client.h"
#include "platform/text/text.h"

namespace hall::ui {
class Window;
}

namespace hall::client {

enum class ClientProgram { songdesk, shopmenu, callbell };

// How the three clients differ in the frame.
struct ClientProfile {
  Text caption;             // of the main window until the title arrives
  bool port_from_config;    // 客户1 on serverport; false: the shop port, fixed
  Text first_request;       // sent on 客户1 once it stands
};
const ClientProfile& client_profile(ClientProgram program);

constexpr int kShopPort = 7987;
constexpr int kTitlePort = 7988;
// How long one connection attempt may take before it counts as failed.
constexpr int kConnectWaitMs = 5000;

class ClientFrame {
 public:
  explicit ClientFrame(ClientProgram program);
  ~ClientFrame();
  ClientFrame(const ClientFrame&) = delete;
  ClientFrame& operator=(const ClientFrame&) = delete;

  // The window whose caption the title sets (not owned).
  void set_main_window(ui::Window* w) { main_window_ = w; }

  // connect_at_startup: skin, the program's own steps (`own_steps`, run as
  // step 2), client.ini, 客户1 and its first request, 客户2 and the title
  // request. A connection that fails shows "连接服务器失败.请于管理员联系!"
  // and ends the program.
  void connect_at_startup(const std::function<void()>& own_steps = {});

  // 客户2's arrival: "标题来了" + caption.
  void handle_title_message();
  // 客户1 lost: the program ends at once, silently.
  void exit_on_disconnect();

  ClientProgram program() const { return program_; }
  const ClientConfig& config() const { return config_; }

  TcpClient client1;  // 客户1: service or shop channel
  TcpClient client2;  // 客户2: title channel
  // 客户1's arrivals go to the program's own handler.
  std::function<void()> on_first_message;

  // The fixed ports; tests move them to free ones.
  int shop_port = kShopPort;
  int title_port = kTitlePort;
  int connect_wait_ms = kConnectWaitMs;

 private:
  [[noreturn]] void fail_to_connect();

  ClientProgram program_;
  ClientConfig config_;
  ui::Window* main_window_ = nullptr;
};

}  // namespace hall::client
