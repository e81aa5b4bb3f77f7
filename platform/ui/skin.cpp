#include "platform/ui/skin.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>
#include <QWidget>

#include "platform/ui/path_text.h"
#include "platform/ui/ui_thread.h"

namespace hall::ui {
namespace {

// Qt reports a sheet it cannot parse only as a warning when a widget is
// polished; apply it to a scratch widget first and listen for that warning.
bool parses(const QString& sheet) {
  static bool failed;
  failed = false;
  QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtWarningMsg && msg.contains(QLatin1String("Could not parse"))) failed = true;
      });
  {
    QWidget probe;
    probe.setStyleSheet(sheet);
    probe.ensurePolished();
  }
  qInstallMessageHandler(previous);
  return !failed;
}

}  // namespace

bool skin_attach(const Text& path, const Text& /*key*/) {
  ensure_app();
  QFile f(disk_path(path));
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = f.readAll();
  if (bytes.trimmed().isEmpty() || bytes.contains('\0')) return false;
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString sheet = utf8.decode(bytes);
  if (utf8.hasError() || !parses(sheet)) return false;
  qApp->setStyleSheet(sheet);
  return true;
}

std::string current_skin_sheet() {
  return qApp ? qApp->styleSheet().toStdString() : std::string();
}

}  // namespace hall::ui
