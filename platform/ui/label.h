#pragma once
// 透明标签 (a label without background of its own; also every static
// label) and 分组框 (a titled frame that other controls sit in).
#include "platform/ui/control.h"

namespace hall::ui {

class Label : public Control {
 public:
  Label(Kind kind, std::string name) : Control(kind, std::move(name)) {}
  std::function<void()> on_click;

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
  Text read_text() const override { return caption_; }
  void write_text(const Text& t) override;
  Text caption_;  // exact bytes, "\r\n" included
};

using TransparentLabel = Label;
using GroupBox = Label;

}  // namespace hall::ui
