#pragma once
// Renders windows offscreen to PNG, once with no skin and once with each
// .she file of a skin folder, so that a person can look at every window in
// every look: <out_dir>/<name>-<skin>.png.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace hall::ui::gallery {

// A window, or a Qt widget of its own (a file dialog) when `make_widget` is
// set; the widget is rendered as it is shown.
struct Shot {
  std::string name;
  std::function<std::shared_ptr<Window>()> make;
  std::function<std::unique_ptr<QWidget>()> make_widget = {};
};

// Returns the number of windows or skins that failed.
int render(const std::string& skin_dir, const std::vector<Shot>& shots, const std::string& out_dir);

}  // namespace hall::ui::gallery
