/*
 * Builds the Qt combo box for a ComboBox control and carries out its list operations and its text.
 * Each item's exact text bytes are stored next to its display string under a private item role, so
 * item_text and the text of a non-editable box give back what was added rather than a converted
 * QString. Public operations go through Control's read and write helpers, while read_text and
 * write_text do the widget work directly. Only a user's activation raises on_selection_changed.
 */
#include "platform/ui/combo_box.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/ui/qt_text.h"

namespace hall::ui {
namespace {

// The role just past Qt::UserRole holds an item's original bytes; item_of falls back to the
// displayed string for an item that has none.
constexpr int kBytesRole = Qt::UserRole + 1;
QComboBox* combo_of(QWidget* w) { return static_cast<QComboBox*>(w); }

Text item_of(QComboBox* c, int i) {
  QVariant v = c->itemData(i, kBytesRole);
  return v.isValid() ? from_qbytes(v.toByteArray()) : tx(c->itemText(i));
}

}  // namespace

QWidget* ComboBox::make_widget(const ControlSpec& spec, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setEditable(spec.flags & kEditable);
  if (c->isEditable()) c->setInsertPolicy(QComboBox::NoInsert);
  for (const Text& t : spec.items) c->addItem(qs(t));
  // Runs after every addItem, on a box that started empty, so index i matches spec.items[i].
  for (int i = 0; i < c->count(); ++i) c->setItemData(i, qbytes(spec.items[size_t(i)]), kBytesRole);
  if (c->isEditable()) c->setEditText(qs(spec.caption));
  // activated is emitted for a user's choice and not for setCurrentIndex, so set_current raises no
  // event.
  QObject::connect(c, &QComboBox::activated, c, [this](int) { fire(on_selection_changed); });
  return c;
}

void ComboBox::add(const Text& item) {
  write([this, item] {
    QComboBox* c = combo_of(qt_widget());
    QString keep = c->isEditable() ? c->currentText() : QString();
    c->addItem(qs(item));
    c->setItemData(c->count() - 1, qbytes(item), kBytesRole);
    // Adding to an empty box must not change what the user typed.
    if (c->isEditable()) c->setEditText(keep);
  });
}

int ComboBox::count() const {
  return read<int>([this] { return combo_of(qt_widget())->count(); });
}

Text ComboBox::item_text(int index) const {
  return read<Text>([this, index] {
    QComboBox* c = combo_of(qt_widget());
    // An index outside 0..count-1 gives an empty Text.
    return index >= 0 && index < c->count() ? item_of(c, index) : Text();
  });
}

int ComboBox::current() const {
  return read<int>([this] { return combo_of(qt_widget())->currentIndex(); });
}

void ComboBox::set_current(int index) {
  write([this, index] { combo_of(qt_widget())->setCurrentIndex(index); });
}

void ComboBox::clear() {
  write([this] { combo_of(qt_widget())->clear(); });
}

Text ComboBox::read_text() const {
  QComboBox* c = combo_of(qt_widget());
  if (c->isEditable()) return tx(c->currentText());
  // currentIndex is -1 on an empty box, which gives an empty Text.
  return c->currentIndex() >= 0 ? item_of(c, c->currentIndex()) : Text();
}

void ComboBox::write_text(const Text& t) {
  QComboBox* c = combo_of(qt_widget());
  if (c->isEditable()) {
    c->setEditText(qs(t));
  } else {
    // Matches by exact bytes, so the first of several equal items wins; text that matches no item
    // leaves the selection as it was.
    int i = c->findData(qbytes(t), kBytesRole);
    if (i >= 0) c->setCurrentIndex(i);
  }
}

}  // namespace hall::ui
