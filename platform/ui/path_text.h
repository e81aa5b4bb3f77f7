#pragma once
// Internal: paths between the console's form ("\" between folders, GBK)
// and the disk's ("/", UTF-8). The cut happens on UTF-8, where a 0x5C
// byte is always a backslash (in GBK it can be the second byte of a
// character).
#include <QChar>
#include <QFile>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/files.h"
#include "platform/ui/qt_text.h"

namespace hall::ui {

inline QString disk_path(const Text& path) {
  QString s = qs(path);
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return s;
}

// A path Qt gives back (a file dialog). Qt reads a name on disk that is not
// UTF-8 (GBK, as unzip leaves it) as replacement characters, which no
// longer name the file; such a name is found again among its folder's
// entries as Qt reads them, and then read the way the file layer reads
// names on disk (text_from_native: GB18030).
inline Text system_path(const QString& disk) {
  const QChar lost(0xFFFD);
  if (!disk.contains(lost)) {
    QString s = disk;
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return tx(s);
  }
  std::string native = disk.startsWith(QLatin1Char('/')) ? "/" : "";
  for (const QString& part : disk.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    std::string name = QFile::encodeName(part).toStdString();
    if (part.contains(lost)) {
      std::error_code ec;
      std::filesystem::path folder =
          native.empty() ? std::filesystem::path(".") : std::filesystem::path(native);
      std::string found;
      int hits = 0;
      for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
           it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (QFile::decodeName(QByteArray(entry.data(), qsizetype(entry.size()))) == part) {
          found = entry;
          ++hits;
        }
      }
      if (hits == 1) name = found;
    }
    if (!native.empty() && native.back() != '/') native += '/';
    native += name;
  }
  // "/" is never a byte of a GBK character: the separators are swapped bytewise.
  std::string gbk = text_from_native(native).gbk();
  for (char& c : gbk)
    if (c == '/') c = '\\';
  return Text::from_gbk(gbk);
}

}  // namespace hall::ui
