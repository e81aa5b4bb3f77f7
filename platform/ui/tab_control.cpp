/*
 * Wraps a QTabWidget with one empty page widget per caption in the spec; the window builder places
 * child controls on those pages. Every change of the current index fires on_tab_changed, whether
 * it comes from the user or from set_current_page. Hiding a page hides only its tab, so page
 * numbers stay put.
 */
#include "platform/ui/tab_control.h"

#include <QTabBar>
#include <QTabWidget>

#include "platform/ui/qt_text.h"

namespace hall::ui {
namespace {
// static_cast is used with no check: the widget is always the QTabWidget made by make_widget.
QTabWidget* tabs_of(QWidget* w) { return static_cast<QTabWidget*>(w); }
}  // namespace

QWidget* TabControl::make_widget(const ControlSpec& spec, QWidget* parent) {
  auto* t = new QTabWidget(parent);
  for (const Text& caption : spec.items) {
    auto* page = new QWidget();
    page->setAutoFillBackground(false);
    t->addTab(page, qs(caption));
  }
  // kNoTabs hides only the tab bar; the pages remain and can still be switched from code.
  if (spec.flags & kNoTabs) t->tabBar()->hide();
  QObject::connect(t, &QTabWidget::currentChanged, t, [this](int) { fire(on_tab_changed); });
  return t;
}

int TabControl::current_page() const {
  return read<int>([this] { return tabs_of(qt_widget())->currentIndex(); });
}

void TabControl::set_current_page(int page) {
  write([this, page] {
    QTabWidget* t = tabs_of(qt_widget());
    // Out-of-range pages are ignored: with 4 pages, page 4 or -1 changes nothing and fires no
    // event.
    if (page < 0 || page >= t->count()) return;
    t->setCurrentIndex(page);
  });
}

void TabControl::hide_page(int page) {
  write([this, page] { tabs_of(qt_widget())->setTabVisible(page, false); });
}

void TabControl::show_page(int page) {
  write([this, page] { tabs_of(qt_widget())->setTabVisible(page, true); });
}

bool TabControl::page_visible(int page) const {
  return read<bool>([this, page] { return tabs_of(qt_widget())->isTabVisible(page); });
}

int TabControl::page_count() const {
  return read<int>([this] { return tabs_of(qt_widget())->count(); });
}

QWidget* TabControl::page_widget(int page) const {
  QWidget* w = qt_widget();
  // This is read without read(). It gives null before the widget exists, and QTabWidget::widget
  // gives null for an index out of range.
  return w != nullptr ? tabs_of(w)->widget(page) : nullptr;
}

}  // namespace hall::ui
