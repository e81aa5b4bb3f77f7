/*
 * Builds a label control as either a QGroupBox frame or a clickable plain-text QLabel, and updates
 * whichever it is when the caption changes. The caption is kept in caption_ and shown through
 * qs_display. ClickLabel fires the owner's on_click after a left-button release inside the label.
 */
#include "platform/ui/label.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>

#include "platform/ui/qt_text.h"

namespace hall::ui {
namespace {

class ClickLabel : public QLabel {
 public:
  ClickLabel(Label* owner, QWidget* parent) : QLabel(parent), owner_(owner) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QLabel::mouseReleaseEvent(e);
    // Requiring the release inside rect() means a press dragged off the label before release fires
    // nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) fire(owner_->on_click);
  }

 private:
  Label* owner_;
};

}  // namespace

QWidget* Label::make_widget(const ControlSpec& spec, QWidget* parent) {
  caption_ = spec.caption;
  if (spec.kind == Kind::GroupBox) {
    auto* g = new QGroupBox(qs_display(caption_), parent);
    return g;
  }
  auto* l = new ClickLabel(this, parent);
  l->setText(qs_display(caption_));
  // Plain text, so a caption that contains markup characters shows them as written.
  l->setTextFormat(Qt::PlainText);
  l->setAttribute(Qt::WA_TranslucentBackground);
  l->setAutoFillBackground(false);
  l->setProperty("kind", "transparent");
  // A caption taller than one line wraps within the designed box.
  l->setWordWrap(spec.height > l->fontMetrics().height() * 2);
  return l;
}

void Label::write_text(const Text& t) {
  caption_ = t;
  // Both kinds share write_text, so a cast tells a group box apart from a label.
  if (auto* g = qobject_cast<QGroupBox*>(qt_widget())) {
    g->setTitle(qs_display(t));
  } else {
    static_cast<QLabel*>(qt_widget())->setText(qs_display(t));
  }
}

}  // namespace hall::ui
