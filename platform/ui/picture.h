#pragma once
// 图片框 and 画板: show a picture (any format Qt reads) scaled to fit,
// keeping its proportions. Bytes that are no picture show nothing.
#include "platform/ui/control.h"

namespace hall::ui {

class PictureBox : public Control {
 public:
  PictureBox(Kind kind, std::string name) : Control(kind, std::move(name)) {}
  std::function<void()> on_click;

  Bytes picture() const;
  void set_picture(const Bytes& picture);  // empty bytes: no picture
  void refresh();                          // canvas_refresh: redraw now
  bool has_picture() const;                // the bytes gave a picture

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
  Bytes bytes_;
};

using Canvas = PictureBox;

}  // namespace hall::ui
