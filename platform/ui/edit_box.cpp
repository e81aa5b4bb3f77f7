/*
 * Builds the Qt widget for an edit box: a QPlainTextEdit for multi-line, otherwise a QLineEdit.
 * The box's true content lives in content_, which text() returns. A write to a hidden box updates
 * only content_ and marks it stale. The EditHooks event filter copies content_ into the widget
 * when it is shown, and passes key presses to on_key_down as Windows key codes. code_change_ stops
 * the multi-line change handler from overwriting content_ while code fills the widget.
 */
#include "platform/ui/edit_box.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/ui/qt_text.h"

namespace hall::ui {

// Contiguous ranges map by offset: Key_C gives 'A' + 2 = 67, and Key_F5 gives 112 + 4 = 116.
int virtual_key_code(int k) {
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return 13;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

// Keys go to on_key_down before the box takes them; a box that becomes
// visible shows the content it was given while hidden.
class EditHooks : public QObject {
 public:
  EditHooks(EditBox* box, QObject* parent) : QObject(parent), box_(box) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && box_->on_key_down) {
      int code = virtual_key_code(static_cast<QKeyEvent*>(e)->key());
      // The handler is copied, so the delivered call runs the handler that was set at the moment
      // of the key press.
      auto handler = box_->on_key_down;
      fire([handler, code] { handler(code); });
    } else if (e->type() == QEvent::Show && box_->stale_) {
      box_->show_content();
    }
    // Returning false lets the box itself handle every event, keys included.
    return false;
  }

 private:
  EditBox* box_;
};

QWidget* EditBox::make_widget(const ControlSpec& spec, QWidget* parent) {
  content_ = spec.caption;
  QWidget* w;
  if (spec.flags & kMultiLine) {
    auto* e = new QPlainTextEdit(parent);
    e->setReadOnly(spec.flags & kReadOnly);
    e->setPlainText(qs_display(content_));
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [this, e] {
      // Only user edits update content_. While code sets the text, code_change_ is nonzero, so
      // content_ keeps its exact bytes instead of the converted display form.
      if (code_change_ == 0) content_ = tx(e->toPlainText());
    });
    w = e;
  } else {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(spec.flags & kReadOnly);
    if (spec.flags & kPassword) e->setEchoMode(QLineEdit::Password);
    e->setText(qs(content_));
    // textEdited is emitted only for user edits, not for setText, so this handler needs no
    // code_change_ guard.
    QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& s) { content_ = tx(s); });
    w = e;
  }
  // The filter is parented to the widget, so it is deleted along with it.
  w->installEventFilter(new EditHooks(this, w));
  return w;
}

void EditBox::show_content() {
  QWidget* w = qt_widget();
  // Cleared first, since the widget is about to show content_ in full.
  stale_ = false;
  ++code_change_;
  if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
    pe->setPlainText(qs_display(content_));
  } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
    le->setText(qs(content_));
  }
  --code_change_;
}

void EditBox::write_text(const Text& t) {
  content_ = t;
  // A hidden buffer may take many writes; the widget catches up when shown.
  if (qt_widget()->isVisible()) {
    show_content();
  } else {
    stale_ = true;
  }
}

void EditBox::append(const Text& t) {
  write([this, t] {
    content_ += t;
    QWidget* w = qt_widget();
    // Once the box is stale, appending to the widget would build on outdated text, so the append
    // waits for show_content to copy all of content_.
    if (!w->isVisible() || stale_) {
      stale_ = true;
      return;
    }
    ++code_change_;
    // A multi-line box inserts only the new text at the end; a line edit is refilled whole from
    // content_.
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
      QTextCursor c = pe->textCursor();
      c.movePosition(QTextCursor::End);
      c.insertText(qs_display(t));
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
      le->setText(qs(content_));
    }
    --code_change_;
  });
}

void EditBox::set_read_only(bool r) {
  write([this, r] {
    if (auto* pe = qobject_cast<QPlainTextEdit*>(qt_widget())) pe->setReadOnly(r);
    if (auto* le = qobject_cast<QLineEdit*>(qt_widget())) le->setReadOnly(r);
  });
}

}  // namespace hall::ui
