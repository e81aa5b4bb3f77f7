#include "clients/callbell/call_bell_window.h"

#include "clients/common/client_frame.h"

namespace hall::callbell {

ui::WindowSpec call_bell_window_spec() {
  using ui::ControlSpec;
  using ui::Kind;
  ui::WindowSpec s;
  s.name = "CallBellWindow";
  s.caption = client::client_profile(client::ClientProgram::callbell).caption;
  s.width = 398;
  s.height = 152;
  s.controls = {
      ControlSpec{Kind::TransparentLabel, "透明标签1", 4, 14, 48, 16, "呼叫服务"_gbk},
      // A one-pixel rule under the heading (a frame of no height draws a
      // line), across the whole window: no wider than it.
      ControlSpec{Kind::GroupBox, "标签1", 0, 28, 398, 1},
      ControlSpec{Kind::ImageButton, "超级按钮1", 27, 38, 80, 80, "呼叫网管"_gbk}.with_picture("computer"),
      ControlSpec{Kind::ImageButton, "超级按钮2", 287, 38, 80, 80, "呼叫服务员"_gbk}.with_picture("staff"),
  };
  return s;
}

}  // namespace hall::callbell
