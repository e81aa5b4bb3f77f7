/*
 * Grabs a Window's Qt widget into a PNG file after flushing pending events; it returns false when
 * there is no widget, when the grab is empty or when the save fails.
 */
#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/window.h"

namespace hall::ui {

bool save_window_png(const Window& w, const std::string& png_path) {
  QWidget* frame = w.qt_widget();
  if (frame == nullptr) return false;
  QApplication::processEvents();  // let pending layout and style changes land
  QPixmap shot = frame->grab();
  return !shot.isNull() && shot.save(QString::fromStdString(png_path), "PNG");
}

}  // namespace hall::ui
