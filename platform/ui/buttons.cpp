#include "platform/ui/buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/qt_text.h"

namespace hall::ui {

QWidget* Button::make_widget(const ControlSpec& spec, QWidget* parent) {
  auto* b = new QPushButton(qs_display(spec.caption), parent);
  // Skins draw image buttons apart from plain ones.
  if (spec.kind == Kind::ImageButton) b->setProperty("kind", "image");
  b->setAutoDefault(false);
  QObject::connect(b, &QAbstractButton::clicked, b, [this] { fire(on_click); });
  return b;
}

Text Button::read_text() const {
  return tx(static_cast<QAbstractButton*>(qt_widget())->text());
}
void Button::write_text(const Text& t) {
  static_cast<QAbstractButton*>(qt_widget())->setText(qs_display(t));
}

void Button::set_picture(const Bytes& picture) {
  write([this, picture] {
    QPixmap pm;
    pm.loadFromData(reinterpret_cast<const uchar*>(picture.data()), uint(picture.size()));
    auto* b = static_cast<QAbstractButton*>(qt_widget());
    b->setIcon(QIcon(pm));
    if (!pm.isNull()) b->setIconSize(pm.size().boundedTo(b->size() - QSize(4, 4)));
  });
}

QWidget* CheckBox::make_widget(const ControlSpec& spec, QWidget* parent) {
  QAbstractButton* b;
  if (spec.kind == Kind::RadioButton) {
    b = new QRadioButton(qs_display(spec.caption), parent);
    b->setAutoExclusive(false);  // the window groups its radio buttons
  } else {
    b = new QCheckBox(qs_display(spec.caption), parent);
  }
  b->setChecked(spec.flags & kTicked);
  QObject::connect(b, &QAbstractButton::clicked, b, [this] { fire(on_click); });
  return b;
}

bool CheckBox::ticked() const {
  return read<bool>([this] { return static_cast<QAbstractButton*>(qt_widget())->isChecked(); });
}

void CheckBox::set_ticked(bool t) {
  write([this, t] {
    auto* b = static_cast<QAbstractButton*>(qt_widget());
    // An exclusive group refuses to untick its ticked button; code may.
    QButtonGroup* g = b->group();
    bool exclusive = g != nullptr && g->exclusive();
    if (exclusive && !t) g->setExclusive(false);
    b->setChecked(t);
    if (exclusive && !t) g->setExclusive(true);
  });
}

}  // namespace hall::ui
