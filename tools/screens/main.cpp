// hall_screens SKIN_DIR OUT_DIR
// Renders each window to OUT_DIR/<window>-<skin>.png, once with no skin and
// once with each .she file of SKIN_DIR, offscreen, so that a person can
// look at every window in every look. Windows join the list below.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/screenshot.h"
#include "platform/ui/skin.h"
#include "platform/ui/testing/demo_window.h"
#include "platform/ui/testing/ui_driver.h"
#include "platform/ui/window.h"

namespace {

using Maker = std::function<std::shared_ptr<hall::ui::Window>()>;

std::vector<std::pair<std::string, Maker>> windows() {
  auto demo_page = [](int page) {
    return [page] {
      auto w = hall::ui::demo::make_demo_window();
      w->tabs("高级选择夹1").set_current_page(page);
      return w;
    };
  };
  return {{"demo", demo_page(0)}, {"demo-page1", demo_page(1)}, {"demo-page2", demo_page(2)}};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  hall::ui::ensure_app();
  QString skin_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets/skin");
  QString out_dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("build/screens");
  QDir().mkpath(out_dir);

  std::vector<std::pair<QString, QString>> skins = {{"plain", QString()}};
  for (const QFileInfo& f : QDir(skin_dir).entryInfoList({"*.she"}, QDir::Files, QDir::Name)) {
    skins.push_back({f.completeBaseName(), f.absoluteFilePath()});
  }

  int failures = 0;
  for (const auto& [skin, path] : skins) {
    qApp->setStyleSheet(QString());
    if (!path.isEmpty() &&
        !hall::ui::skin_attach(hall::Text::from_utf8(path.toStdString()))) {
      std::fprintf(stderr, "skin %s did not attach\n", qPrintable(skin));
      ++failures;
      continue;
    }
    for (const auto& [name, make] : windows()) {
      auto w = make();
      hall::ui::window_load(w, false);
      hall::ui::drive::settle();
      QString file = out_dir + "/" + QString::fromStdString(name) + "-" + skin + ".png";
      if (hall::ui::save_window_png(*w, file.toStdString())) {
        std::printf("%s\n", qPrintable(file));
      } else {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        ++failures;
      }
      hall::ui::window_destroy(*w);
      hall::ui::drive::settle();
    }
  }
  return failures == 0 ? 0 : 1;
}
