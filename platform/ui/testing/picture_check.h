#pragma once
// What a person sees of a window's pictures, for tests. User-interface
// thread only.
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace hall::ui::seen {

bool row_shows_picture(ListView& l, int row);
// The image buttons and toolbar buttons of `w` that show no picture or whose
// tooltip is not their caption, as "<designer name>[:<index>]"; empty when
// every one is right. `count` receives how many were looked at.
std::vector<std::string> buttons_without_pictures(Window& w, int* count = nullptr);
// The image buttons of `w` that show their picture alone, without their
// caption (only on the tooltip): a person sees an icon and no word.
std::vector<std::string> buttons_without_their_caption(Window& w);

}  // namespace hall::ui::seen
