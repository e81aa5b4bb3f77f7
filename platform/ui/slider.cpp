/*
 * Builds either a QSlider or a QProgressBar for a Slider control and reaches both through one
 * small adapter. The code_change_ counter is raised around each programmatic change, so the
 * valueChanged handler reports only the user's moves. Progress bars get no handler at all. Reads
 * and writes go through Control's read and write wrappers.
 */
#include "platform/ui/slider.h"

#include <QProgressBar>
#include <QSlider>

#include "platform/text/text_ops.h"

namespace hall::ui {
namespace {

// QSlider and QProgressBar share no base with a range; one small adapter.
struct Range {
  QSlider* s;
  QProgressBar* p;
  // qobject_cast yields null for the other type; each method branches on s and otherwise uses p,
  // so w must be one of the two widgets built by make_widget.
  explicit Range(QWidget* w) : s(qobject_cast<QSlider*>(w)), p(qobject_cast<QProgressBar*>(w)) {}
  int value() const { return s ? s->value() : p->value(); }
  void set_value(int v) { if (s) s->setValue(v); else p->setValue(v); }
  int min() const { return s ? s->minimum() : p->minimum(); }
  int max() const { return s ? s->maximum() : p->maximum(); }
  void set_range(int lo, int hi) { if (s) s->setRange(lo, hi); else p->setRange(lo, hi); }
};

}  // namespace

QWidget* Slider::make_widget(const ControlSpec& spec, QWidget* parent) {
  // The kVertical flag sets the orientation for both kinds.
  Qt::Orientation o = (spec.flags & kVertical) ? Qt::Vertical : Qt::Horizontal;
  if (spec.kind == Kind::ProgressBar) {
    auto* p = new QProgressBar(parent);
    p->setOrientation(o);
    p->setRange(spec.min, spec.max);
    // The bar starts at the low end of its range, and its text is hidden, so only the filled bar
    // shows.
    p->setValue(spec.min);
    p->setTextVisible(false);
    return p;
  }
  auto* s = new QSlider(o, parent);
  s->setRange(spec.min, spec.max);
  // Passing s as the context ties the connection's life to the widget itself.
  QObject::connect(s, &QSlider::valueChanged, s, [this](int) {
    if (code_change_ == 0) fire(on_position_changed);
  });
  return s;
}

int Slider::position() const {
  return read<int>([this] { return Range(qt_widget()).value(); });
}

void Slider::set_position(int v) {
  write([this, v] {
    // QSlider emits valueChanged synchronously inside setValue, so the handler sees the raised
    // counter and stays silent. A counter, unlike a flag, also survives nesting.
    ++code_change_;
    Range(qt_widget()).set_value(v);
    --code_change_;
  });
}

int Slider::minimum() const {
  return read<int>([this] { return Range(qt_widget()).min(); });
}
int Slider::maximum() const {
  return read<int>([this] { return Range(qt_widget()).max(); });
}

void Slider::set_range(int lo, int hi) {
  write([this, lo, hi] {
    ++code_change_;  // a range that cuts the position moves it: not the user
    Range(qt_widget()).set_range(lo, hi);
    --code_change_;
  });
}

// Reads the widget directly, without read(); position 96 becomes the text "96".
Text Slider::read_text() const { return to_text(Range(qt_widget()).value()); }

}  // namespace hall::ui
