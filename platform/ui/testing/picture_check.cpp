/*
 * Inspects a built window's Qt widgets the way a viewer would see them. It checks whether a list
 * row has an icon, which image buttons and toolbar buttons lack an icon or a tooltip equal to
 * their caption, and which image buttons show a picture with no caption. Image buttons are the
 * QPushButtons whose "kind" property is "image". Toolbar buttons are every action of each QToolBar
 * that is not a separator.
 */
#include "platform/ui/testing/picture_check.h"

#include "platform/ui/picture_button_look.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>

namespace hall::ui::seen {

bool row_shows_picture(ListView& l, int row) {
  auto* tree = static_cast<QTreeView*>(l.qt_widget());
  // Column 0 holds the row's picture. A row out of range gives an invalid index and so returns
  // false.
  QModelIndex i = tree->model()->index(row, 0);
  return i.isValid() && !i.data(Qt::DecorationRole).value<QIcon>().isNull();
}

std::vector<std::string> buttons_without_pictures(Window& w, int* count) {
  std::vector<std::string> wrong;
  int seen = 0;
  for (QPushButton* b : w.qt_widget()->findChildren<QPushButton*>()) {
    if (b->property("kind").toString() != "image") continue;
    ++seen;
    // Both must hold: an icon, and a tooltip that repeats the caption exactly.
    if (b->icon().isNull() || b->toolTip() != b->text()) wrong.push_back(b->objectName().toStdString());
  }
  for (QToolBar* bar : w.qt_widget()->findChildren<QToolBar*>()) {
    QList<QAction*> actions = bar->actions();
    for (int i = 0; i < actions.size(); ++i) {
      if (actions[i]->isSeparator()) continue;
      ++seen;
      // i counts separators too, so the fifth action of 工具条1 is reported as "工具条1:4" even though
      // two separators come before it.
      if (actions[i]->icon().isNull() || actions[i]->toolTip() != actions[i]->text())
        wrong.push_back(bar->objectName().toStdString() + ":" + std::to_string(i));
    }
  }
  if (count != nullptr) *count = seen;
  return wrong;
}

std::vector<std::string> buttons_without_their_caption(Window& w) {
  std::vector<std::string> silent;
  for (QPushButton* b : w.qt_widget()->findChildren<QPushButton*>()) {
    // A button on a page not shown yet gets the skin's font when polished.
    b->ensurePolished();
    // Only image buttons are judged, and only after polishing, so the look reflects the skin's
    // font.
    if (b->property("kind").toString() == "image" && image_button_look(*b) == ButtonLook::alone)
      silent.push_back(b->objectName().toStdString());
  }
  return silent;
}

}  // namespace hall::ui::seen
