#pragma once
// Internal: paths between the console's form ("\" between folders, GBK)
// and the disk's ("/", UTF-8). The cut happens on UTF-8, where a 0x5C
// byte is always a backslash (in GBK it can be the second byte of a
// character).
#include <QString>

#include "platform/ui/qt_text.h"

namespace hall::ui {

inline QString disk_path(const Text& path) {
  QString s = qs(path);
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return s;
}

inline Text system_path(const QString& disk) {
  QString s = disk;
  s.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return tx(s);
}

}  // namespace hall::ui
