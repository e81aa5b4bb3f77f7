#pragma once
// 选择夹 and 高级选择夹: pages numbered from 0; controls sit on a page.
// A hidden page keeps its number.
#include "platform/ui/control.h"

namespace hall::ui {

class TabControl : public Control {
 public:
  TabControl(Kind kind, std::string name) : Control(kind, std::move(name)) {}

  // The current page changed, by the user or by code (both are reported, so
  // selecting a page from code runs the same handler as its tab).
  std::function<void()> on_tab_changed;

  int current_page() const;
  void set_current_page(int page);
  void hide_page(int page);  // tab_hide_page
  void show_page(int page);
  bool page_visible(int page) const;
  int page_count() const;

  // The page's widget, for the window builder.
  QWidget* page_widget(int page) const;

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
};

using AdvancedTabControl = TabControl;

}  // namespace hall::ui
