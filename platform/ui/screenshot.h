#pragma once
// Renders a window to a PNG file, offscreen too: for people to look at
// each window, not for pixel-exact tests.
#include <string>

namespace hall::ui {

class Window;
// `png_path` is a disk path (UTF-8). False when the window is gone or the
// file cannot be written.
bool save_window_png(const Window& w, const std::string& png_path);

}  // namespace hall::ui
