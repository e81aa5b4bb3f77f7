/*
 * Runs the part of start-up and messaging that the three hall clients share. The constructor
 * routes 客户1 arrivals to the program's on_first_message, the loss of 客户1 to exit_on_disconnect,
 * and 客户2 arrivals to the title handler. connect_at_startup then attaches the skin, runs the
 * program's own steps, reads client.ini and opens both connections, in that order. The main window
 * pointer set beforehand is the only thing the title changes.
 */
#include "clients/common/client_frame.h"

#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"
#include "shared/hall_message.h"

namespace hall::client {

const ClientProfile& client_profile(ClientProgram program) {
  static const ClientProfile songdesk{"Quivelt网吧大厅点歌2.0"_gbk, true, "歌曲列表"_gbk};
  static const ClientProfile shopmenu{"Quivelt网吧购物菜单-2.0"_gbk, false, "商品列表"_gbk};
  static const ClientProfile callbell{"Quivelt呼叫系统-2.0"_gbk, true, "隐藏呼叫"_gbk};
  switch (program) {
    case ClientProgram::songdesk: return songdesk;
    case ClientProgram::shopmenu: return shopmenu;
    case ClientProgram::callbell: break;
  }
  // Any value not matched above, callbell included, gets the callbell profile.
  return callbell;
}

ClientFrame::ClientFrame(ClientProgram program) : program_(program) {
  client1.on_data_arrived = [this](const Bytes&) {
    if (on_first_message) on_first_message();
  };
  client1.on_disconnected = [this] { exit_on_disconnect(); };
  client2.on_data_arrived = [this](const Bytes&) { handle_title_message(); };
  // Losing the title connection changes nothing.
}

ClientFrame::~ClientFrame() {
  // These callbacks capture this, so they are cleared before client1 and client2 are destroyed
  // after this body.
  client1.on_disconnected = nullptr;
  client1.on_data_arrived = nullptr;
  client2.on_data_arrived = nullptr;
}

void ClientFrame::connect_at_startup(const std::function<void()>& own_steps) {
  const ClientProfile& profile = client_profile(program_);
  // 1: the skin; a missing file is not reported.
  config_.skin_name = read_client_setting("skin");
  ui::skin_attach(program_dir() + client_skin_file(config_.skin_name), Text());
  // 2
  if (own_steps) own_steps();
  // 3
  config_.server_address = read_client_setting("serverip");
  if (profile.port_from_config) {
    // Only songdesk and callbell read serverport. shopmenu's profile sets false, so it always
    // connects to shop_port, which is 7987 unless a test moves it.
    config_.service_port = static_cast<int>(to_int(read_client_setting("serverport")));
  }
  // 4: the client's own channel and its first request.
  int port = profile.port_from_config ? config_.service_port : shop_port;
  // fail_to_connect does not return, so the first request is sent only on a connection that
  // stands.
  if (!client1.connect(config_.server_address, port, connect_wait_ms)) fail_to_connect();
  client1.send(to_bytes(profile.first_request));
  // 5: the title channel; failing here ends the program too, although
  // 客户1 already stands.
  if (!client2.connect(config_.server_address, title_port, connect_wait_ms)) fail_to_connect();
  client2.send(to_bytes("发个标题"_gbk));
}

void ClientFrame::fail_to_connect() {
  ui::message_box("连接服务器失败.请于管理员联系!"_gbk, ui::kErrorBox, "连接失败"_gbk);
  program_exit(kExitFailed);
}

void ClientFrame::handle_title_message() {
  const Bytes& data = tcp_client_data(client2);
  if (!match_tag(data, "标题来了"_gbk, 8)) return;
  // For "标题来了" followed by a caption, the caption is everything after the eight tag bytes.
  if (main_window_ != nullptr) main_window_->set_caption(to_text(bytes_right(data, long(data.size()) - 8)));
}

void ClientFrame::exit_on_disconnect() { program_exit(); }

}  // namespace hall::client
