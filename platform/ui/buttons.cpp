/*
 * Builds the Qt widgets behind buttons, image buttons, check boxes and radio buttons, and reads
 * and writes their caption, picture and tick. An image button is a PictureButton that asks
 * image_button_look for a look on each paint, using its icon, caption width and current size. A
 * resize can therefore move the picture above the caption, beside it, or in its place. Clicks go
 * to fire(on_click).
 */
#include "platform/ui/buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/ui/picture_button_look.h"
#include "platform/ui/pictures.h"
#include "platform/ui/qt_text.h"

namespace hall::ui {
namespace {

constexpr int kSmallPicture = 16;
constexpr int kLargePicture = 32;
constexpr int kMargins = 12;  // the face's edges and padding, both sides

// An image button drawn as image_button_look says. Shown as text, it draws
// no picture: the caption is what a person needs to read.
class PictureButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  using Look = ButtonLook;

  void paintEvent(QPaintEvent* e) override {
    Look l = image_button_look(*this);
    // For the beside look, the stock painter draws the 16-pixel icon set in make_widget next to
    // the caption.
    if (l == Look::beside) return QPushButton::paintEvent(e);
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The icon is cleared from the option so the style does not draw it; for the two picture looks
    // it is painted by hand below.
    opt.icon = QIcon();
    if (l == Look::text) return p.drawControl(QStyle::CE_PushButton, opt);
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);  // the skin's face, empty
    int edge = l == Look::above ? kLargePicture : kSmallPicture;
    QSize side(edge, edge);
    int text_height = l == Look::above ? fontMetrics().height() + 2 : 0;
    // The picture is centred in the space left above the caption. With height 60 and a 16-pixel
    // font, text_height is 18, the picture top is (60 - 32 - 18) / 2 = 5, and the caption starts
    // at 5 + 31 + 3 = 39.
    QRect picture(QPoint((width() - side.width()) / 2, (height() - side.height() - text_height) / 2), side);
    icon().paint(&p, picture, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    if (l == Look::above) {
      QRect caption(0, picture.bottom() + 3, width(), fontMetrics().height());
      style()->drawItemText(&p, caption, Qt::AlignHCenter | Qt::AlignTop, opt.palette, isEnabled(), text(),
                            QPalette::ButtonText);
    }
  }
};

}  // namespace

ButtonLook image_button_look(const QPushButton& b) {
  if (b.icon().isNull()) return ButtonLook::text;
  QFontMetrics fm = b.fontMetrics();
  int caption = fm.horizontalAdvance(b.text());
  // Looks are tried larger first. With a 16-pixel font, a height of 60 (32 + 16 + 12) gives above.
  // Otherwise a 60-pixel caption needs a width of 92 (16 + 4 + 60 + 12) to sit beside the picture
  // and 72 to show as text; anything narrower shows the picture alone.
  if (b.height() >= kLargePicture + fm.height() + kMargins) return ButtonLook::above;
  if (kSmallPicture + 4 + caption + kMargins <= b.width()) return ButtonLook::beside;
  if (caption + kMargins <= b.width()) return ButtonLook::text;
  return ButtonLook::alone;
}

QWidget* Button::make_widget(const ControlSpec& spec, QWidget* parent) {
  QPushButton* b;
  if (spec.kind == Kind::ImageButton) {
    b = new PictureButton(qs_display(spec.caption), parent);
    b->setIconSize(QSize(kSmallPicture, kSmallPicture));  // beside the caption
    b->setProperty("kind", "image");  // skins draw image buttons apart from plain ones
    // The tooltip carries the caption, which the alone look does not draw.
    b->setToolTip(qs_display(spec.caption));
    if (!spec.pictures.empty()) b->setIcon(picture_icon(spec.pictures.front()));
  } else {
    b = new QPushButton(qs_display(spec.caption), parent);
  }
  // Not auto-default, so a focused button never becomes the dialog's default and Enter does not
  // press it.
  b->setAutoDefault(false);
  QObject::connect(b, &QAbstractButton::clicked, b, [this] { fire(on_click); });
  return b;
}

Text Button::read_text() const {
  return tx(static_cast<QAbstractButton*>(qt_widget())->text());
}
void Button::write_text(const Text& t) {
  auto* b = static_cast<QAbstractButton*>(qt_widget());
  b->setText(qs_display(t));
  if (kind() == Kind::ImageButton) b->setToolTip(qs_display(t));
}

void Button::set_picture(const Bytes& picture) {
  write([this, picture] { static_cast<QAbstractButton*>(qt_widget())->setIcon(icon_from_bytes(picture)); });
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
    // Exclusivity is put back only when it was lifted, which can leave the group with no button
    // ticked.
    if (exclusive && !t) g->setExclusive(true);
  });
}

}  // namespace hall::ui
