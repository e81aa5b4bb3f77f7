/*
 * Implements the properties shared by every control. Each property wraps its widget call in read
 * or write, so a call does nothing, or returns a default value, once the widget is gone. The
 * widget is held through a QPointer in Ref, which Qt clears when it deletes the widget. attach
 * sets that pointer and names the widget, and detach drops it. Kinds change how their caption is
 * handled by overriding read_text and write_text, which by default use the window title.
 */
#include "platform/ui/control.h"

#include <QPointer>
#include <QWidget>

#include "platform/events/dispatch.h"
#include "platform/ui/qt_text.h"

namespace hall::ui {

struct Control::Ref {
  // Qt nulls this pointer when it deletes the widget; alive() and the guards in read and write
  // test for that null.
  QPointer<QWidget> widget;
};

Control::Control(Kind kind, std::string name)
    : kind_(kind), name_(std::move(name)), ref_(std::make_unique<Ref>()) {}
Control::~Control() = default;

QWidget* Control::qt_widget() const { return ref_->widget.data(); }

void Control::attach(QWidget* w) {
  ref_->widget = w;
  // Copies the designer name onto the widget as its object name; an empty name is skipped.
  if (w != nullptr && !name_.empty()) w->setObjectName(qname(name_));
}

void Control::detach() { ref_->widget = nullptr; }

bool Control::alive() const {
  return read_on_ui<bool>([this] { return qt_widget() != nullptr; });
}

Text Control::read_text() const { return tx(qt_widget()->windowTitle()); }
void Control::write_text(const Text& t) { qt_widget()->setWindowTitle(qs(t)); }

Text Control::text() const {
  return read<Text>([this] { return read_text(); });
}
void Control::set_text(const Text& t) {
  write([this, t] { write_text(t); });
}

bool Control::visible() const {
  // isHidden looks only at this widget's own flag, unlike isVisible, so a control inside a hidden
  // window still reads visible.
  return read<bool>([this] { return !qt_widget()->isHidden(); });
}
void Control::set_visible(bool v) {
  write([this, v] { qt_widget()->setVisible(v); });
}
bool Control::disabled() const {
  return read<bool>([this] { return !qt_widget()->isEnabled(); });
}
void Control::set_disabled(bool d) {
  // Qt's flag means enabled, so the argument is inverted.
  write([this, d] { qt_widget()->setEnabled(!d); });
}
int Control::left() const { return read<int>([this] { return qt_widget()->x(); }); }
int Control::top() const { return read<int>([this] { return qt_widget()->y(); }); }
int Control::width() const { return read<int>([this] { return qt_widget()->width(); }); }
int Control::height() const { return read<int>([this] { return qt_widget()->height(); }); }
void Control::move(int l, int t) {
  write([this, l, t] { qt_widget()->move(l, t); });
}
void Control::resize(int w, int h) {
  write([this, w, h] { qt_widget()->resize(w, h); });
}
void Control::set_focus() {
  write([this] { qt_widget()->setFocus(); });
}

void fire(const std::function<void()>& handler) {
  if (!handler) return;
  hall::deliver(handler);
}

}  // namespace hall::ui
