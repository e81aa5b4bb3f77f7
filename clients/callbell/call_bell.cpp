/*
 * CallBell ties the call window to the shared ClientFrame and answers the server on the frame's
 * 客户1 channel. A button press does not call anyone yet: call_staff sends "呼叫机名" with this host's
 * name and notes which button it was. Each reply then reaches handle_call_message through
 * frame.on_first_message, which hides buttons, sends the call text chosen by pending_call_kind
 * once the server answers "可以呼叫", or reports the outcome in a message box.
 */
#include "clients/callbell/call_bell.h"

#include "clients/callbell/call_bell_window.h"
#include "platform/net/host_name.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "shared/hall_message.h"

namespace hall::callbell {

CallBell::CallBell() : window_(ui::Window::create(call_bell_window_spec())) {
  frame.set_main_window(window_.get());
  frame.on_first_message = [this] { handle_call_message(); };
  // Connecting waits for on_created, so the window whose caption the title sets already exists.
  window_->on_created = [this] { frame.connect_at_startup(); };
  window_->button("超级按钮1").on_click = [this] { call_staff(kCallAdmin); };
  window_->button("超级按钮2").on_click = [this] { call_staff(kCallWaiter); };
}

CallBell::~CallBell() {
  if (!window_->destroyed()) {
    window_->on_destroyed = nullptr;
    ui::window_destroy(*window_);
  }
}

void CallBell::free_globals_at_exit() {
  frame.client1.disconnect();
  frame.client2.disconnect();
}

void CallBell::call_staff(int kind) {
  tcp_client_send(frame.client1, make_message("呼叫机名"_gbk, local_host_name()));
  // A second press before the reply overwrites this, so the call that goes out follows the later
  // button.
  pending_call_kind = kind;
}

void CallBell::handle_call_message() {
  const Bytes& data = tcp_client_data(frame.client1);
  if (match_tag(data, "隐藏"_gbk, 4)) {
    // Tag lengths are GBK byte counts, four for two characters. For "隐藏10" the flags are "10",
    // which hides only 超级按钮1; "11" hides both.
    Text flags = to_text(bytes_right(data, long(data.size()) - 4));
    if (flags == "11"_gbk || flags == "10"_gbk) win().button("超级按钮1").set_visible(false);
    if (flags == "11"_gbk || flags == "01"_gbk) win().button("超级按钮2").set_visible(false);
  } else if (match_tag(data, "不能呼叫"_gbk, 8)) {
    ui::message_box("服务器现在不接受语音呼叫,如果有事请到吧台!"_gbk, ui::kInformationBox, "失败!"_gbk);
  } else if (match_tag(data, "可以呼叫"_gbk, 8)) {
    Text call = pending_call_kind == kCallAdmin ? "呼叫网管"_gbk : "呼叫服务员"_gbk;
    tcp_client_send(frame.client1, to_bytes(call));
  } else if (match_tag(data, "呼叫成功"_gbk, 8)) {
    ui::message_box("呼叫成功!工作人员会马上回应您的,谢谢使用!"_gbk, ui::kInformationBox, "呼叫成功!"_gbk);
  } else if (match_tag(data, "呼叫间隔"_gbk, 8)) {
    ui::message_box("呼叫过于频繁,请稍后呼叫!"_gbk, ui::kErrorBox, "失败!"_gbk);
  } else if (match_tag(data, "呼叫休息"_gbk, 8)) {
    ui::message_box("现在时段服务器不允许呼叫!"_gbk, ui::kErrorBox, "失败!"_gbk);
  }
}

}  // namespace hall::callbell
