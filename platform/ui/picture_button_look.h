#pragma once
// Internal to platform/ui: how an image button (超级按钮) shows itself in
// its size. Its caption comes first: a picture shows beside it or above it
// when both fit, and alone only on a button too small for the caption.
#include <QPushButton>

namespace hall::ui {

enum class ButtonLook {
  text,    // the caption (no picture, or no room for both)
  beside,  // a 16-pixel picture beside the caption
  above,   // a 32-pixel picture above the caption
  alone,   // the picture only: the caption does not fit (it stays the tooltip)
};

ButtonLook image_button_look(const QPushButton& b);

}  // namespace hall::ui
