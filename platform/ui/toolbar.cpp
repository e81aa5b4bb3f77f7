/*
 * Builds the Qt tool bar for a Toolbar and reads or writes its buttons by index into the bar's
 * action list. Separators are added as actions too, so button i is always item i of the spec. A
 * click reaches on_button_click through fire; the reads and writes go through read and write.
 */
#include "platform/ui/toolbar.h"

#include <QAction>
#include <QToolBar>

#include "platform/ui/pictures.h"
#include "platform/ui/qt_text.h"

namespace hall::ui {
namespace {
QToolBar* bar_of(QWidget* w) { return static_cast<QToolBar*>(w); }
}  // namespace

QWidget* Toolbar::make_widget(const ControlSpec& spec, QWidget* parent) {
  auto* bar = new QToolBar(parent);
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->setIconSize(QSize(16, 16));
  for (size_t i = 0; i < spec.items.size(); ++i) {
    const Text& caption = spec.items[i];
    if (caption.empty()) {
      bar->addSeparator();
      continue;
    }
    QAction* a = bar->addAction(qs(caption));
    a->setToolTip(qs(caption));
    // Pictures pair with items by index; items past the end of the picture list get no icon.
    if (i < spec.pictures.size()) a->setIcon(picture_icon(spec.pictures[i]));
    int index = int(i);
    QObject::connect(a, &QAction::triggered, bar, [this, index] {
      if (!on_button_click) return;
      // Copied at click time, so the delivered call uses the handler set then, even if
      // on_button_click changes before it runs.
      auto handler = on_button_click;
      fire([handler, index] { handler(index); });
    });
  }
  return bar;
}

int Toolbar::button_count() const {
  return read<int>([this] { return int(bar_of(qt_widget())->actions().size()); });
}

Text Toolbar::button_caption(int index) const {
  return read<Text>([this, index] {
    QList<QAction*> actions = bar_of(qt_widget())->actions();
    return index >= 0 && index < actions.size() ? tx(actions[index]->text()) : Text();
  });
}

void Toolbar::set_button_disabled(int index, bool d) {
  write([this, index, d] {
    QList<QAction*> actions = bar_of(qt_widget())->actions();
    if (index >= 0 && index < actions.size()) actions[index]->setEnabled(!d);
  });
}

void Toolbar::set_images(std::vector<Bytes> pictures) {
  write([this, pictures] {
    QList<QAction*> actions = bar_of(qt_widget())->actions();
    for (size_t i = 0; i < pictures.size() && int(i) < actions.size(); ++i)
      if (!actions[int(i)]->isSeparator()) actions[int(i)]->setIcon(icon_from_bytes(pictures[i]));
  });
}

}  // namespace hall::ui
