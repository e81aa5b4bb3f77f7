#pragma once
// Internal: system text (GBK) at the widget edge. Not for console logic.
#include <QByteArray>
#include <QString>

#include "platform/text/text.h"

namespace hall::ui {

inline QString qs(const Text& t) { return QString::fromUtf8(t.to_utf8()); }
inline Text tx(const QString& s) { return Text::from_utf8(s.toUtf8().toStdString()); }
// For display: a "\r\n" line end shows as one line break.
inline QString qs_display(const Text& t) {
  QString s = qs(t);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}
inline QString qname(const std::string& utf8) { return QString::fromUtf8(utf8.data(), int(utf8.size())); }
inline QByteArray qbytes(const Text& t) { return QByteArray(t.gbk().data(), qsizetype(t.size())); }
inline Text from_qbytes(const QByteArray& b) { return Text::from_gbk(std::string_view(b.constData(), size_t(b.size()))); }

}  // namespace hall::ui
