/*
 * Turns test actions into input on the real Qt widgets: QTest mouse and key events where a person
 * would click or type, and direct calls on the Qt object where there is no on-screen target, such
 * as a hidden tab bar or toolbar button. Most functions cast the control's widget to the Qt class
 * they expect, so each takes only a control of the matching kind.
 */
#include "platform/ui/testing/ui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include "platform/ui/qt_text.h"

namespace hall::ui::drive {
namespace {

QTreeView* tree(ListView& l) { return static_cast<QTreeView*>(l.qt_widget()); }

// Scrolls first because a row out of view has a visual rect outside the viewport, where a click
// would miss; the point is the centre of the row's first column.
QPoint row_point(ListView& l, int row) {
  QTreeView* t = tree(l);
  QModelIndex i = t->model()->index(row, 0);
  t->scrollTo(i);
  return t->visualRect(i).center();
}

Qt::KeyboardModifiers mods(Mod m) {
  if (m == Mod::ctrl) return Qt::ControlModifier;
  if (m == Mod::shift) return Qt::ShiftModifier;
  return Qt::NoModifier;
}

}  // namespace

// Three rounds of deferred deletions followed by up to 20 ms of events each, so events posted
// during one round still run before settle returns.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

void later(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

void click(Control& c) {
  QWidget* w = c.qt_widget();
  // A check box or radio button takes clicks on its mark and caption only.
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    // Clicks at x=8, mid-height (a 20-pixel box gets (8, 10)), since the default centre can fall
    // past a short caption.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
    return;
  }
  QTest::mouseClick(w, Qt::LeftButton);
}

void type(Control& c, const Text& text) {
  QWidget* w = c.qt_widget();
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) w = combo->lineEdit();
  for (QChar ch : qs(text)) {
    if (ch.unicode() < 0x80) {
      QTest::keyClick(w, ch.toLatin1());
    } else {
      // Beyond ASCII a character comes as typed text without a key of its
      // own, as an input method delivers it.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
      QApplication::sendEvent(w, &release);
    }
  }
}

void press_key(Control& c, int qt_key) { QTest::keyClick(c.qt_widget(), Qt::Key(qt_key)); }
void press_enter(Control& c) { press_key(c, Qt::Key_Return); }

void choose(ComboBox& c, int index) {
  auto* combo = static_cast<QComboBox*>(c.qt_widget());
  combo->setCurrentIndex(index);
  // setCurrentIndex does not raise activated, the signal of a user's pick, so it is emitted here.
  emit combo->activated(index);
}

void click_row(ListView& l, int row, Mod m) {
  QTest::mouseClick(tree(l)->viewport(), Qt::LeftButton, mods(m), row_point(l, row));
}

std::shared_ptr<const int> count_rows_inserted(ListView& l) {
  auto count = std::make_shared<int>(0);
  auto* view = qobject_cast<QAbstractItemView*>(l.qt_widget());
  if (view != nullptr)
    QObject::connect(view->model(), &QAbstractItemModel::rowsInserted,
                     [count](const QModelIndex&, int first, int last) { *count += last - first + 1; });
  return count;
}

void double_click_row(ListView& l, int row) {
  QPoint p = row_point(l, row);
  // A single click comes first, as a person's double click starts with one, so the row is selected
  // before the double click arrives.
  QTest::mouseClick(tree(l)->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseDClick(tree(l)->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

void right_click_row(ListView& l, int row) {
  QTest::mouseClick(tree(l)->viewport(), Qt::RightButton, Qt::NoModifier, row_point(l, row));
}

void right_click_empty(ListView& l) {
  QWidget* vp = tree(l)->viewport();
  QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, QPoint(vp->width() / 2, vp->height() - 2));
}

void move_slider(Slider& s, int position) {
  auto* slider = static_cast<QSlider*>(s.qt_widget());
  // Holding the slider down during the move raises pressed, moved and released as a drag does, not
  // only a change of value.
  slider->setSliderDown(true);
  slider->setSliderPosition(position);
  slider->setSliderDown(false);
}

void select_tab(TabControl& t, int page) {
  auto* tabs = static_cast<QTabWidget*>(t.qt_widget());
  QTabBar* bar = tabs->tabBar();
  QRect r = bar->tabRect(page);
  if (bar->isVisible() && r.isValid()) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, r.center());
  } else {
    tabs->setCurrentIndex(page);  // no headers shown: the page is picked another way
  }
}

void pick_date(DateBox& d, int year, int month, int day) {
  static_cast<QDateEdit*>(d.qt_widget())->setDate(QDate(year, month, day));
}

void click_toolbar(Toolbar& t, int index) {
  auto* bar = static_cast<QToolBar*>(t.qt_widget());
  QAction* a = bar->actions().value(index);
  if (a == nullptr || a->isSeparator()) return;
  // A button that is not shown has no widget to click, so its action is triggered directly.
  if (QWidget* b = bar->widgetForAction(a); b && b->isVisible()) {
    QTest::mouseClick(b, Qt::LeftButton);
  } else {
    a->trigger();
  }
}

void choose(MenuItem& item) {
  if (item.qt_action() != nullptr && item.qt_action()->isEnabled()) item.qt_action()->trigger();
}

void close(Window& w) {
  if (QWidget* f = w.qt_widget()) f->close();
}

void minimise(Window& w) {
  if (QWidget* f = w.qt_widget()) f->showMinimized();
}

void tray(Window& w, int type) { w.tray_activated(type); }

Menu* shown_popup(Window& w) {
  QWidget* p = QApplication::activePopupWidget();
  auto* m = qobject_cast<QMenu*>(p);
  if (m == nullptr) return nullptr;
  std::string name = m->objectName().toStdString();
  try {
    // The popup is matched by object name to this window's menus; any other popup gives nullptr
    // through the out_of_range that menu throws.
    return &w.menu(name);
  } catch (const std::out_of_range&) {
    return nullptr;
  }
}

}  // namespace hall::ui::drive
