#pragma once
// The common part of every control: designer name, caption or content,
// visible, disabled, place and size. Operations may be called from any
// thread (see ui_thread.h); events run on the user-interface thread through
// hall::deliver, one handler at a time.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/text/text.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_spec.h"

class QWidget;

namespace hall::ui {

// Runs an event handler through the dispatcher (run to completion); an
// unset handler is nothing.
void fire(const std::function<void()>& handler);

class Control : public std::enable_shared_from_this<Control> {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }

  // Caption or content, as the kind has it (edit box: its text, label and
  // button: the caption, combo box: the typed or current text).
  Text text() const;
  void set_text(const Text& t);
  // The control's own visible flag (a control of a hidden window or page
  // still reads visible).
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
  void set_focus();

  // False once the window that held the control has been destroyed; every
  // operation then does nothing and reads give empty values.
  bool alive() const;
  // The Qt widget, for the window code and the test driver only.
  QWidget* qt_widget() const;

 protected:
  Control(Kind kind, std::string name);
  // Called once on the user-interface thread by the window builder.
  void attach(QWidget* w);
  void detach();

  // Makes the kind's widget (user-interface thread, once, by the builder).
  virtual QWidget* make_widget(const ControlSpec& spec, QWidget* parent) = 0;
  // The text on the user-interface thread; kinds override.
  virtual Text read_text() const;
  virtual void write_text(const Text& t);

  // Posts `f` to the user-interface thread, keeping this control alive
  // until it has run; `f` runs only while the widget still exists.
  template <class F>
  void write(F f) {
    run_write([keep = shared_from_this(), f = std::move(f)]() mutable {
      if (keep->qt_widget() != nullptr) f();
    });
  }
  template <class R, class F>
  R read(F f) const {
    R r{};
    run_read([&] {
      if (qt_widget() != nullptr) r = f();
    });
    return r;
  }

  friend class Window;
  friend class WindowBuilder;

  Kind kind_;
  std::string name_;

 private:
  struct Ref;  // a guarded pointer: null once the widget is gone
  std::unique_ptr<Ref> ref_;
};

}  // namespace hall::ui
