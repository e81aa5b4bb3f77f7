/*
 * Finds controls that lie partly or wholly outside the area of their parent widget, and toolbar
 * buttons that are hidden or lie outside their toolbar. Each finding is a readable message naming
 * the control, its rectangle and the area it left. Controls with no parent, or with an empty
 * geometry, are skipped.
 */
#include "platform/ui/testing/placement_check.h"

#include <QAction>
#include <QStackedWidget>
#include <QToolBar>

namespace hall::ui::seen {
namespace {

// Formats a rectangle as "x,y wxh", for example "516,34 262x76".
std::string text_of(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The area a child of `holder` may take: a tab page is as large as the
// page stack, whether or not it is the page shown.
QRect area_of(const QWidget* holder) {
  // A page held in a QStackedWidget may not have been sized yet if it was never shown, so the
  // stack's size stands in for it.
  if (auto* stack = qobject_cast<const QStackedWidget*>(holder->parentWidget()))
    return QRect(QPoint(0, 0), stack->size());
  return holder->rect();
}

void check_toolbar(const std::string& name, QToolBar* bar, std::vector<std::string>& out) {
  QList<QAction*> actions = bar->actions();
  for (int i = 0; i < actions.size(); ++i) {
    if (actions[i]->isSeparator()) continue;
    QWidget* b = bar->widgetForAction(actions[i]);
    // The id names the toolbar, the action's index (separators counted) and its caption.
    std::string id = name + ":" + std::to_string(i) + " " + actions[i]->text().toStdString();
    // A toolbar too narrow for its buttons hides those that do not fit; the message compares its
    // width with its size hint.
    if (b == nullptr || b->isHidden()) {
      out.push_back(id + " hidden: the toolbar is " + std::to_string(bar->width()) + " px wide, its buttons need " +
                    std::to_string(bar->sizeHint().width()));
    } else if (!bar->rect().contains(b->geometry())) {
      out.push_back(id + " at " + text_of(b->geometry()) + " outside the toolbar's " + text_of(bar->rect()));
    }
  }
}

}  // namespace

std::vector<std::string> controls_out_of_reach(Window& w) {
  std::vector<std::string> out;
  for (Control* c : w.controls()) {
    QWidget* widget = c->qt_widget();
    if (widget == nullptr || widget->parentWidget() == nullptr) continue;
    const QRect place = widget->geometry();
    // Empty rectangles, such as the 0x0 file dialog of the demo spec, are skipped.
    if (place.isEmpty()) continue;
    // An unnamed control, such as a label with an empty name, is reported by its class name in
    // parentheses.
    const std::string name =
        c->name().empty() ? std::string("(") + widget->metaObject()->className() + ")" : c->name();
    const QRect area = area_of(widget->parentWidget());
    // The whole rectangle must fit. A control at x 300 that is 250 wide, in a parent 500 wide,
    // ends at 549 and is reported.
    if (!area.contains(place)) {
      out.push_back(name + " at " + text_of(place) + " outside " + text_of(area) + " of " +
                    (widget->parentWidget()->objectName().isEmpty()
                         ? std::string(widget->parentWidget()->metaObject()->className())
                         : widget->parentWidget()->objectName().toStdString()));
    }
    // A toolbar's buttons are checked even when the toolbar itself fits.
    if (auto* bar = qobject_cast<QToolBar*>(widget)) check_toolbar(name, bar, out);
  }
  return out;
}

}  // namespace hall::ui::seen
