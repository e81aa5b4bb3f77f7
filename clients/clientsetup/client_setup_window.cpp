/*
 * Describes the settings window: labelled boxes for the server address and port, the skin combo,
 * and the button that saves them. The combo's four items are listed in the order that
 * skin_for_combo_index maps indices 0 to 3, so reordering them changes which skin is written.
 */
#include "clients/clientsetup/client_setup_window.h"

namespace hall::clientsetup {

ui::WindowSpec client_setup_window_spec() {
  using ui::ControlSpec;
  using ui::Kind;
  ui::WindowSpec s;
  s.name = "ClientSetupWindow";
  s.caption = "设置"_gbk;
  s.width = 257;
  s.height = 137;
  s.controls = {
      ControlSpec{Kind::TransparentLabel, "标签1", 4, 14, 68, 24, "服务端地址:"_gbk},
      ControlSpec{Kind::EditBox, "编辑框2", 75, 15, 165, 22},
      ControlSpec{Kind::TransparentLabel, "标签2", 4, 48, 72, 24, "服务端端口:"_gbk},
      ControlSpec{Kind::EditBox, "编辑框1", 75, 48, 77, 22},
      ControlSpec{Kind::TransparentLabel, "透明标签40", 9, 87, 55, 16, "皮肤选择:"_gbk},
      ControlSpec{Kind::ComboBox, "组合框8", 76, 86, 76, 20}.with_items(
          {"默认皮肤"_gbk, "蓝色海洋"_gbk, "很黄很黄"_gbk, "很黑很黑"_gbk}),
      ControlSpec{Kind::PushButton, "按钮1", 160, 78, 90, 32, "确定修改"_gbk},
  };
  return s;
}

}  // namespace hall::clientsetup
