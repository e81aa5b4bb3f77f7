#pragma once
// 日期框: a date the user picks (a calendar drops down). It opens on today.
#include "platform/text/date_time.h"
#include "platform/ui/control.h"

namespace hall::ui {

class DateBox : public Control {
 public:
  DateBox(Kind kind, std::string name) : Control(kind, std::move(name)) {}
  std::function<void()> on_date_changed;  // the user picked another day

  DateTime value() const;  // the day at 00:00:00
  void set_value(DateTime day);
  // text(): the date text "2026-12-12".

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
  Text read_text() const override;
  void write_text(const Text& t) override;
  int code_change_ = 0;
};

}  // namespace hall::ui
