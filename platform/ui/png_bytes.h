#pragma once
// Internal (Qt): an image drawn in code, as the bytes of a PNG file.
#include <QImage>

#include "platform/text/text.h"

namespace hall::ui {

Bytes png_bytes(const QImage& image);

}  // namespace hall::ui
