#pragma once
// 编辑框: single-line, multi-line, password or read-only; a hidden one is a
// text buffer. The content is kept as exact GBK bytes ("\r\n" and all), so
// a buffer gives back what was put in; the widget shows it when visible.
#include "platform/ui/control.h"

namespace hall::ui {

class EditBox : public Control {
 public:
  EditBox(Kind kind, std::string name) : Control(kind, std::move(name)) {}

  // A key pressed in the box, with its key code (13 = Enter), before the
  // box takes the key.
  std::function<void(int key_code)> on_key_down;

  // text() / set_text() read and replace the content.
  void append(const Text& t);  // edit_append
  void set_read_only(bool r);

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
  Text read_text() const override { return content_; }
  void write_text(const Text& t) override;
  void show_content();  // copies content_ into the widget
  friend class EditHooks;

  Text content_;
  bool stale_ = false;   // the widget does not show content_ yet
  int code_change_ = 0;
};

// Windows virtual-key code of a Qt key (Enter 13, Escape 27, 'A'..'Z', ...);
// 0 for a key without one.
int virtual_key_code(int qt_key);

}  // namespace hall::ui
