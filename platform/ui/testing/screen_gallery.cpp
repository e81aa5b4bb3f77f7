/*
 * Renders every Shot once per look, the plain look first and then each .she file of skin_dir in
 * name order, into out_dir/<name>-<skin>.png, printing each written path to stdout and each
 * failure to stderr. A window shot is loaded non-modally, settled, saved and destroyed; a widget
 * shot is grabbed as it is made. The result counts one per skin that fails to attach, whose shots
 * are then skipped, and one per image not written.
 */
#include "platform/ui/testing/screen_gallery.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <utility>

#include "platform/ui/screenshot.h"
#include "platform/ui/skin.h"
#include "platform/ui/testing/ui_driver.h"

namespace hall::ui::gallery {

int render(const std::string& skin_dir, const std::vector<Shot>& shots, const std::string& out_dir) {
  QString out = QString::fromStdString(out_dir);
  QDir().mkpath(out);
  std::vector<std::pair<QString, QString>> skins = {{"plain", QString()}};
  for (const QFileInfo& f :
       QDir(QString::fromStdString(skin_dir)).entryInfoList({"*.she"}, QDir::Files, QDir::Name))
    skins.push_back({f.completeBaseName(), f.absoluteFilePath()});

  int failures = 0;
  for (const auto& [skin, path] : skins) {
    // Cleared before each look, so the plain entry, whose path is empty, renders with no
    // stylesheet.
    qApp->setStyleSheet(QString());
    if (!path.isEmpty() && !skin_attach(Text::from_utf8(path.toStdString()))) {
      std::fprintf(stderr, "skin %s did not attach\n", qPrintable(skin));
      ++failures;
      continue;
    }
    for (const Shot& shot : shots) {
      QString file = out + "/" + QString::fromStdString(shot.name) + "-" + skin + ".png";
      if (shot.make_widget) {
        std::unique_ptr<QWidget> widget = shot.make_widget();
        if (widget != nullptr && widget->grab().save(file, "PNG")) {
          std::printf("%s\n", qPrintable(file));
        } else {
          std::fprintf(stderr, "could not write %s\n", qPrintable(file));
          ++failures;
        }
        widget.reset();
        drive::settle();
        continue;
      }
      auto w = shot.make();
      window_load(w, false);
      drive::settle();
      if (save_window_png(*w, file.toStdString())) {
        std::printf("%s\n", qPrintable(file));
      } else {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        ++failures;
      }
      window_destroy(*w);
      drive::settle();
    }
  }
  return failures;
}

}  // namespace hall::ui::gallery
