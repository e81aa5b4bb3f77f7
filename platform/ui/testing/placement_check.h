#pragma once
// Whether a person can reach every control of a shown window, for tests.
// User-interface thread only; show the window and let it settle first.
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace hall::ui::seen {

// The controls of `w` that do not lie wholly inside what holds them (the
// window's client area, a tab page, a group box), and the toolbar buttons
// that are hidden or cut off, as "<designer name>[:<index>] <what>"; empty
// when a person can reach every one. Controls of no size (a file dialog)
// place nothing.
std::vector<std::string> controls_out_of_reach(Window& w);

}  // namespace hall::ui::seen
