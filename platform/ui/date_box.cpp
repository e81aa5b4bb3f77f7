/*
 * Wraps a QDateEdit that has a drop-down calendar, converting between Qt dates and DateTime by
 * year, month and day. code_change_ counts changes made by code. The dateChanged handler fires
 * on_date_changed only while that count is zero, so set_value and set_text stay silent and only a
 * day the user picks raises the event.
 */
#include "platform/ui/date_box.h"

#include <QDateEdit>

namespace hall::ui {
namespace {

QDateEdit* edit_of(QWidget* w) { return static_cast<QDateEdit*>(w); }
QDate to_qdate(DateTime t) { return QDate(year_of(t), month_of(t), day_of(t)); }
DateTime from_qdate(QDate d) { return DateTime::from_local(d.year(), d.month(), d.day()); }

}  // namespace

QWidget* DateBox::make_widget(const ControlSpec&, QWidget* parent) {
  auto* e = new QDateEdit(to_qdate(time_now()), parent);
  e->setCalendarPopup(true);
  e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  QObject::connect(e, &QDateEdit::dateChanged, e, [this](QDate) {
    if (code_change_ == 0) fire(on_date_changed);
  });
  return e;
}

DateTime DateBox::value() const {
  return read<DateTime>([this] { return from_qdate(edit_of(qt_widget())->date()); });
}

void DateBox::set_value(DateTime day) {
  write([this, day] {
    // A counter rather than a flag keeps nested code changes silent; setDate emits dateChanged
    // directly inside this pair, on the same thread.
    ++code_change_;
    edit_of(qt_widget())->setDate(to_qdate(day));
    --code_change_;
  });
}

Text DateBox::read_text() const {
  return time_to_text(from_qdate(edit_of(qt_widget())->date()), TimePart::date);
}

void DateBox::write_text(const Text& t) {
  bool ok = false;
  DateTime d = text_to_time(t, &ok);
  // Text that does not parse as a date leaves the date unchanged.
  if (!ok) return;
  ++code_change_;
  edit_of(qt_widget())->setDate(to_qdate(d));
  --code_change_;
}

}  // namespace hall::ui
