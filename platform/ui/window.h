#pragma once
// A window built from its table of controls (window_spec.h). Controls are
// found by designer name; the window's events run through hall::deliver.
//
//   auto w = Window::create(client_numbering_spec());
//   w->on_created = [w = w.get()] { list_client_names(*w); };
//   w->button("按钮1").on_click = ...;
//   window_load(w, /*modal=*/false);
//
// The Window object is a handle: it may outlive its Qt window. Once the
// window is destroyed every control operation does nothing and reads give
// empty values, so a worker holding the handle can never write into a
// window that is gone.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/control.h"
#include "platform/ui/date_box.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/label.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/picture.h"
#include "platform/ui/slider.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window_spec.h"

namespace hall::ui {

// Window states, as the console reads and sets them.
enum WindowState : int { kNormal = 0, kMaximised = 1, kMinimised = 2 };

// Tray event types passed to on_tray_event.
enum TrayEvent : int { kTrayClick = 1, kTrayDoubleClick = 2, kTrayRightClick = 3, kTrayMiddleClick = 4 };

class Window : public std::enable_shared_from_this<Window> {
 public:
  // Builds the window and its controls, not yet shown (user-interface thread).
  static std::shared_ptr<Window> create(const WindowSpec& spec);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& name() const { return name_; }

  // Events.
  std::function<void()> on_created;
  std::function<int()> on_query_close;  // the user closes it; 0 refuses
  std::function<void()> on_destroyed;
  std::function<void()> on_resized;     // size or window state changed
  std::function<void()> on_first_activated;
  std::function<void(int type)> on_tray_event;

  // Controls by designer name. get<T> throws std::out_of_range for a name
  // the table lacks and std::logic_error for a control of another kind.
  Control* find(std::string_view name) const;
  // Every control of the table, the unnamed labels too.
  std::vector<Control*> controls() const;
  template <class T>
  T& get(std::string_view name) const;
  ListView& list(std::string_view n) const { return get<ListView>(n); }
  EditBox& edit(std::string_view n) const { return get<EditBox>(n); }
  Button& button(std::string_view n) const { return get<Button>(n); }
  CheckBox& check(std::string_view n) const { return get<CheckBox>(n); }
  RadioButton& radio(std::string_view n) const { return get<RadioButton>(n); }
  ComboBox& combo(std::string_view n) const { return get<ComboBox>(n); }
  Slider& slider(std::string_view n) const { return get<Slider>(n); }
  ProgressBar& progress(std::string_view n) const { return get<ProgressBar>(n); }
  TabControl& tabs(std::string_view n) const { return get<TabControl>(n); }
  Label& label(std::string_view n) const { return get<Label>(n); }
  PictureBox& picture(std::string_view n) const { return get<PictureBox>(n); }
  Canvas& canvas(std::string_view n) const { return get<Canvas>(n); }
  DateBox& date(std::string_view n) const { return get<DateBox>(n); }
  Toolbar& toolbar(std::string_view n) const { return get<Toolbar>(n); }
  FileDialog& file_dialog(std::string_view n) const { return get<FileDialog>(n); }
  // A top-level menu (bar or popup); throws std::out_of_range when missing.
  Menu& menu(std::string_view name) const;

  // The window's own properties (user-interface thread).
  Text caption() const;
  void set_caption(const Text& t);
  // Hiding a window whose tray icon cannot show (no system tray) minimises
  // it instead, so that it always stays reachable.
  bool visible() const;
  void set_visible(bool v);
  bool disabled() const;
  void set_disabled(bool d);
  int left() const;
  int top() const;
  int width() const;
  int height() const;
  void move(int left, int top);
  void resize(int width, int height);
  int window_state() const;
  void set_window_state(int state);
  // The window's icon (PNG, ICO, ...); also the tray's when its own bytes
  // are no picture.
  void set_icon(const Bytes& picture);

  bool loaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }
  bool modal() const { return modal_; }

  // menu_popup: one of this window's menus at a screen position.
  void menu_popup(std::string_view menu, int x, int y);
  // tray_icon_set: a picture (PNG, ICO, ...) and a tip; empty bytes remove
  // the icon. tray_menu_popup: a menu at the tray icon.
  void tray_icon_set(const Bytes& icon, const Text& tip = Text());
  void tray_menu_popup(std::string_view menu);
  bool tray_icon_shown() const;
  Text tray_tip() const;
  // Raises on_tray_event as the tray icon would (the test driver uses it).
  void tray_activated(int type);

  QWidget* qt_widget() const;

 private:
  explicit Window(const WindowSpec& spec);
  void build(const WindowSpec& spec);
  void destroy_now();
  void query_close_from_user(bool* accept);
  friend void window_load(const std::shared_ptr<Window>& w, bool modal);
  friend void window_destroy(Window& w);
  friend class Frame;

  std::string name_;
  std::map<std::string, std::shared_ptr<Control>, std::less<>> controls_;
  std::map<std::string, std::unique_ptr<Menu>, std::less<>> menus_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool loaded_ = false;
  bool destroyed_ = false;
  bool modal_ = false;
  bool created_ = false;
  bool first_activated_ = false;
};

// Shows the window and raises on_created. Modal: returns when the window
// is destroyed; meanwhile the event loop runs and other handlers are
// delivered (hall::ModalScope). Loading a window that is already shown
// brings it forward.
void window_load(const std::shared_ptr<Window>& w, bool modal = false);
// Destroys the window without asking on_query_close; on_destroyed follows.
void window_destroy(Window& w);

// The screen and the mouse pointer, in screen pixels.
int mouse_x();
int mouse_y();
int screen_width();
int screen_height();

template <class T>
T& Window::get(std::string_view n) const {
  auto it = controls_.find(n);
  if (it == controls_.end()) throw std::out_of_range("no control " + std::string(n) + " in " + name_);
  T* c = dynamic_cast<T*>(it->second.get());
  if (c == nullptr) throw std::logic_error("control " + std::string(n) + " is of another kind");
  return *c;
}

}  // namespace hall::ui
