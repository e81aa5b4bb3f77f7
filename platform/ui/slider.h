#pragma once
// 滑块条 and 进度条: a position within a range.
#include "platform/ui/control.h"

namespace hall::ui {

class Slider : public Control {
 public:
  Slider(Kind kind, std::string name) : Control(kind, std::move(name)) {}

  // Raised for the user's moves only (drag, click, keys); a position set by
  // code raises nothing.
  std::function<void()> on_position_changed;

  int position() const;
  void set_position(int p);  // kept within the range
  int minimum() const;
  int maximum() const;
  void set_range(int lo, int hi);

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
  Text read_text() const override;
  void write_text(const Text&) override {}
  int code_change_ = 0;
};

using ProgressBar = Slider;  // same operations; a progress bar raises no event

}  // namespace hall::ui
