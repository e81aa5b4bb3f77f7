/*
 * PictureBox keeps the bytes it was given, and its PictureView keeps the QImage decoded from them.
 * paintEvent centres the image and shrinks a large one to fit with its proportions kept, but never
 * enlarges it. Releasing the left mouse button raises on_click.
 */
#include "platform/ui/picture.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace hall::ui {
namespace {

class PictureView : public QWidget {
 public:
  PictureView(PictureBox* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}
  QImage image;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize s = image.size().scaled(size(), Qt::KeepAspectRatio);
    // An image that fits is drawn at its own size: 100x50 in a 400x300 box stays 100x50 at (150,
    // 125), while 800x400 scales to 400x200 at (0, 50).
    if (image.width() <= width() && image.height() <= height()) s = image.size();
    QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    p.drawImage(r, image);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) fire(owner_->on_click);
  }

 private:
  PictureBox* owner_;
};

PictureView* view_of(QWidget* w) { return static_cast<PictureView*>(w); }

}  // namespace

QWidget* PictureBox::make_widget(const ControlSpec& spec, QWidget* parent) {
  auto* v = new PictureView(this, parent);
  v->setProperty("kind", spec.kind == Kind::Canvas ? "canvas" : "picture");
  return v;
}

Bytes PictureBox::picture() const {
  return read<Bytes>([this] { return bytes_; });
}

void PictureBox::set_picture(const Bytes& picture) {
  write([this, picture] {
    // The bytes are kept as given, so picture() returns them even when they decode to nothing.
    bytes_ = picture;
    PictureView* v = view_of(qt_widget());
    // Bytes that are no picture give a null image: nothing is painted and has_picture() is false.
    v->image = QImage::fromData(reinterpret_cast<const uchar*>(picture.data()), int(picture.size()));
    v->update();
  });
}

void PictureBox::refresh() {
  // repaint paints at once, while update only schedules a paint.
  write([this] { qt_widget()->repaint(); });
}

bool PictureBox::has_picture() const {
  return read<bool>([this] { return !view_of(qt_widget())->image.isNull(); });
}

}  // namespace hall::ui
