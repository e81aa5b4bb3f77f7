#pragma once
// The pictures built into the programs for image buttons, toolbar buttons
// and list rows, by name ("play", "search", "goods-drinks"...): the files
// of assets/pictures/, each at 16 and 32 pixels.
#include <string>

#include <QIcon>

#include "platform/text/text.h"

namespace hall::ui {

// The picture of that name; a null icon when there is none, so that the
// control shows its caption instead.
QIcon picture_icon(const std::string& name);
bool has_picture(const std::string& name);

// A picture from file bytes (PNG, JPEG, BMP, ICO); null when they are none.
QIcon icon_from_bytes(const Bytes& bytes);

}  // namespace hall::ui
