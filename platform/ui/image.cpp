/*
 * Converts pictures to JPEG in memory, tests whether bytes decode as an image, and draws a
 * fallback icon, all with QImage writing into a QBuffer. image_to_jpeg decodes the input, scales
 * it down to fit the limits when they are given, flattens any transparency onto white, and encodes
 * it at the requested quality.
 */
#include "platform/ui/image.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "platform/ui/png_bytes.h"

namespace hall::ui {

Bytes image_to_jpeg(const Bytes& picture, int quality, int max_width, int max_height) {
  QImage img = QImage::fromData(reinterpret_cast<const uchar*>(picture.data()), int(picture.size()));
  if (img.isNull()) return {};
  // Scaling needs both limits to be positive; for example, 1600x800 with 800x800 limits becomes
  // 800x400.
  if (max_width > 0 && max_height > 0 && (img.width() > max_width || img.height() > max_height)) {
    img = img.scaled(max_width, max_height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // JPEG has no alpha: lay a transparent picture on white, not black.
  if (img.hasAlphaChannel()) {
    QImage flat(img.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        QColor c = img.pixelColor(x, y);
        double a = c.alphaF();
        // Blends each channel with white by its alpha: a half-transparent black pixel (a = 0.5)
        // gives 0*0.5 + 0.5 = 0.5, a mid grey.
        flat.setPixelColor(x, y, QColor::fromRgbF(c.redF() * a + (1 - a), c.greenF() * a + (1 - a),
                                                  c.blueF() * a + (1 - a)));
      }
    }
    img = flat;
  }
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  // A failed encode returns empty bytes, the same as input that does not decode.
  if (!img.save(&buf, "JPEG", quality)) return {};
  return Bytes(out.constData(), size_t(out.size()));
}

bool is_picture(const Bytes& picture) {
  return !QImage::fromData(reinterpret_cast<const uchar*>(picture.data()), int(picture.size())).isNull();
}

Bytes builtin_icon() {
  // ARGB with a transparent fill, so the rounded corners stay see-through in the PNG.
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2b, 0x6c, 0xb0));
  p.drawRoundedRect(1, 1, 30, 30, 6, 6);
  p.setBrush(Qt::white);
  p.drawRect(7, 12, 5, 8);
  p.drawPolygon(QPolygon({QPoint(12, 12), QPoint(21, 6), QPoint(21, 26), QPoint(12, 20)}));
  p.end();
  return png_bytes(img);
}

Bytes png_bytes(const QImage& image) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  image.save(&buf, "PNG");
  return Bytes(out.constData(), size_t(out.size()));
}

}  // namespace hall::ui
