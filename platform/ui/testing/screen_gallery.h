#pragma once
// Renders windows offscreen to PNG, once with no skin and once with each
// .she file of a skin folder, so that a person can look at every window in
// every look: <out_dir>/<name>-<skin>.png.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace hall::ui::gallery {

struct Shot {
  std::string name;
  std::function<std::shared_ptr<Window>()> make;
};

// Returns the number of windows or skins that failed.
int render(const std::string& skin_dir, const std::vector<Shot>& shots, const std::string& out_dir);

}  // namespace hall::ui::gallery
