/*
 * Builds a QMenu from a MenuSpec, recursing into sub-menus, and keeps one Entry per item that is
 * not a separator. Each Entry holds the caption without "&" and the designer name, so find and
 * item search one flat list across all levels in build order, and the first match wins. A MenuItem
 * wraps its QAction and checks action_ on each call: after detach the getters return empty or
 * false and the setters do nothing. Choosing an item raises its on_chosen through the triggered
 * signal.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <stdexcept>

#include "platform/ui/control.h"
#include "platform/ui/qt_text.h"

namespace hall::ui {

Text MenuItem::caption() const { return action_ ? tx(action_->text()) : Text(); }
void MenuItem::set_caption(const Text& t) { if (action_) action_->setText(qs(t)); }
bool MenuItem::disabled() const { return action_ && !action_->isEnabled(); }
void MenuItem::set_disabled(bool d) { if (action_) action_->setEnabled(!d); }
bool MenuItem::visible() const { return action_ && action_->isVisible(); }
void MenuItem::set_visible(bool v) { if (action_) action_->setVisible(v); }
bool MenuItem::ticked() const { return action_ && action_->isChecked(); }
void MenuItem::set_ticked(bool t) {
  if (!action_) return;
  // Making the action checkable first is what lets setChecked show a tick.
  action_->setCheckable(true);
  action_->setChecked(t);
}

Menu::Menu(const MenuSpec& spec, QWidget* owner)
    : name_(spec.name), in_bar_(spec.in_bar), menu_(new QMenu(qs(spec.caption), owner)) {
  menu_->setObjectName(qname(spec.name));
  add_items(menu_, spec.items);
}

Menu::~Menu() = default;  // the QMenu goes with its window

void Menu::add_items(QMenu* into, const std::vector<MenuItemSpec>& items) {
  for (const MenuItemSpec& it : items) {
    // An item with neither a caption nor children becomes a separator; it gets no Entry, so it
    // cannot be found.
    if (it.caption.empty() && it.items.empty()) {
      into->addSeparator();
      continue;
    }
    QAction* a;
    if (!it.items.empty()) {
      QMenu* sub = into->addMenu(qs(it.caption));
      add_items(sub, it.items);
      // An item with children is a sub-menu; its Entry controls the sub-menu's own action in the
      // parent.
      a = sub->menuAction();
    } else {
      a = into->addAction(qs(it.caption));
    }
    if (!it.name.empty()) a->setObjectName(qname(it.name));
    auto entry = std::make_unique<MenuItem>();
    entry->action_ = a;
    MenuItem* raw = entry.get();
    // raw stays valid because entries_ owns the MenuItem by unique_ptr, and moving the vector does
    // not move the item. With menu_ as the context, the connection ends when the QMenu goes.
    QObject::connect(a, &QAction::triggered, menu_, [raw] { fire(raw->on_chosen); });
    std::string caption = it.caption.to_utf8();
    // "&Open" is stored as "Open", so callers find items by their visible text.
    std::erase(caption, '&');
    entries_.push_back({caption, it.name, std::move(entry)});
  }
}

MenuItem* Menu::find(std::string_view key) {
  for (Entry& e : entries_) {
    // An empty designer name never matches, even for an empty key.
    if (e.caption == key || (!e.name.empty() && e.name == key)) return e.item.get();
  }
  return nullptr;
}

MenuItem& Menu::item(std::string_view key) {
  MenuItem* m = find(key);
  if (m == nullptr) throw std::out_of_range("no menu item " + std::string(key) + " in " + name_);
  return *m;
}

void Menu::popup(int x, int y) {
  if (menu_ != nullptr) menu_->popup(QPoint(x, y));
}
bool Menu::shown() const { return menu_ != nullptr && menu_->isVisible(); }

void Menu::detach() {
  // The menu is closed while it is still reachable; then the item pointers are cleared so every
  // MenuItem call does nothing.
  if (menu_ != nullptr) menu_->close();
  menu_ = nullptr;
  for (Entry& e : entries_) e.item->action_ = nullptr;
}

}  // namespace hall::ui
