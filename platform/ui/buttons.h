#pragma once
// 按钮 and 超级按钮 (a button drawn with pictures), 选择框 and 单选框.
// on_click is raised by the user's click only; ticking by code raises none.
#include "platform/ui/control.h"

namespace hall::ui {

class Button : public Control {
 public:
  Button(Kind kind, std::string name) : Control(kind, std::move(name)) {}
  std::function<void()> on_click;
  // The picture an image button draws besides its caption (empty: none).
  void set_picture(const Bytes& picture);

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
  Text read_text() const override;
  void write_text(const Text& t) override;
};

using PushButton = Button;
using ImageButton = Button;

// CheckBox and RadioButton: a button that can be ticked.
class CheckBox : public Button {
 public:
  using Button::Button;
  bool ticked() const;
  void set_ticked(bool t);

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
};

using RadioButton = CheckBox;

}  // namespace hall::ui
