#pragma once
// image_to_jpeg: a picture in any format Qt reads, converted in memory (no
// file name in a shared temp folder). Empty bytes when the input is no
// picture. A picture larger than max_width x max_height (when given) is
// scaled down, keeping its proportions.
#include "platform/text/text.h"

namespace hall::ui {

Bytes image_to_jpeg(const Bytes& picture, int quality = 80, int max_width = 0, int max_height = 0);

// True when Qt reads `picture` as an image.
bool is_picture(const Bytes& picture);
// A small PNG drawn in code (a loudspeaker): the icon a program shows when
// its own picture file is missing or unreadable.
Bytes builtin_icon();

}  // namespace hall::ui
