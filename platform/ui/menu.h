#pragma once
// Menus of a window: the bar's top-level menus and the popup menus (top-
// level menus that never show in the bar). Items are found by caption (the
// "&" of an access key ignored) or by designer name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"
#include "platform/ui/window_spec.h"

class QAction;
class QMenu;
class QWidget;

namespace hall::ui {

class MenuItem {
 public:
  std::function<void()> on_chosen;

  Text caption() const;
  void set_caption(const Text& t);
  bool disabled() const;
  void set_disabled(bool d);
  bool visible() const;
  void set_visible(bool v);
  bool ticked() const;
  void set_ticked(bool t);

  QAction* qt_action() const { return action_; }

 private:
  friend class Menu;
  QAction* action_ = nullptr;
};

class Menu {
 public:
  Menu(const MenuSpec& spec, QWidget* owner);
  ~Menu();

  const std::string& name() const { return name_; }
  bool in_bar() const { return in_bar_; }
  // The item with this caption or designer name, searched through the
  // sub-menus; throws std::out_of_range when there is none.
  MenuItem& item(std::string_view caption_or_name);
  MenuItem* find(std::string_view caption_or_name);
  // menu_popup: shows the menu at a screen position and returns at once;
  // the chosen item's on_chosen runs later.
  void popup(int x, int y);
  bool shown() const;  // is on screen now
  QMenu* qt_menu() const { return menu_; }
  // The window is gone: every operation does nothing from now on.
  void detach();

 private:
  void add_items(QMenu* into, const std::vector<MenuItemSpec>& items);
  std::string name_;
  bool in_bar_;
  QMenu* menu_;
  struct Entry {
    std::string caption;  // UTF-8, "&" removed
    std::string name;
    std::unique_ptr<MenuItem> item;
  };
  std::vector<Entry> entries_;
};

}  // namespace hall::ui
