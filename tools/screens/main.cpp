// hall_screens SKIN_DIR OUT_DIR
// Renders each window to OUT_DIR/<window>-<skin>.png, once with no skin and
// once with each .she file of SKIN_DIR, offscreen, so that a person can
// look at every window in every look. Windows join the list below.
#include <QApplication>
#include <string>
#include <vector>

#include "platform/ui/testing/demo_file_dialog.h"
#include "platform/ui/testing/demo_window.h"
#include "platform/ui/testing/screen_gallery.h"
#include "platform/ui/window.h"

namespace {

std::vector<hall::ui::gallery::Shot> windows() {
  auto demo_page = [](int page) {
    return [page] {
      auto w = hall::ui::demo::make_demo_window();
      w->tabs("高级选择夹1").set_current_page(page);
      return w;
    };
  };
  return {{"demo", demo_page(0)},
          {"demo-page1", demo_page(1)},
          {"demo-page2", demo_page(2)},
          // Every program's 浏览 opens this one dialog.
          {"file-dialog", nullptr, hall::ui::demo::song_dialog_with_its_folder}};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  hall::ui::ensure_app();
  std::string skin_dir = argc > 1 ? argv[1] : "assets/skin";
  std::string out_dir = argc > 2 ? argv[2] : "build/screens";
  return hall::ui::gallery::render(skin_dir, windows(), out_dir) == 0 ? 0 : 1;
}
