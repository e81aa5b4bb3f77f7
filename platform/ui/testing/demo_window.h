#pragma once
// A window holding one of every control kind, with Chinese text: for the
// screenshot tool (to judge the skins) and for the control tests.
#include <memory>

#include "platform/ui/window.h"

namespace hall::ui::demo {

WindowSpec demo_window_spec();
// Builds the window and fills its lists, pictures and boxes.
std::shared_ptr<Window> make_demo_window();
// A small generated picture (PNG bytes) with a caption drawn on it.
Bytes sample_picture(int width, int height, const char* caption_utf8, unsigned rgb);

}  // namespace hall::ui::demo
