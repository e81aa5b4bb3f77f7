#pragma once
// 组合框: a drop-down list, or (kEditable) a box the user may also type in.
#include "platform/ui/control.h"

namespace hall::ui {

class ComboBox : public Control {
 public:
  ComboBox(Kind kind, std::string name) : Control(kind, std::move(name)) {}

  // The user chose an item (setting the current item by code raises none).
  std::function<void()> on_selection_changed;

  void add(const Text& item);  // combo_add
  int count() const;           // combo_count
  Text item_text(int index) const;  // combo_item_text; empty when out of range
  int current() const;         // -1 when none
  void set_current(int index);
  void clear();
  // text(): the typed text of an editable box, else the current item's text.

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
  Text read_text() const override;
  void write_text(const Text& t) override;
};

}  // namespace hall::ui
