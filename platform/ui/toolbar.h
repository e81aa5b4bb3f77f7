#pragma once
// 工具条: a row of buttons, numbered from 0; an empty caption is a
// separator, which keeps its number.
#include <vector>

#include "platform/ui/control.h"

namespace hall::ui {

class Toolbar : public Control {
 public:
  Toolbar(Kind kind, std::string name) : Control(kind, std::move(name)) {}

  std::function<void(int index)> on_button_click;

  int button_count() const;
  Text button_caption(int index) const;
  void set_button_disabled(int index, bool d);
  // Pictures for the buttons, by index (empty bytes: none).
  void set_images(std::vector<Bytes> pictures);

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
};

}  // namespace hall::ui
