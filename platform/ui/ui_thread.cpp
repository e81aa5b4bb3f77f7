#include "platform/ui/ui_thread.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMetaObject>
#include <QThread>

namespace hall::ui {
namespace {

// The offscreen platform does not always read the system font folders; load
// the CJK font ourselves when no family knows Chinese.
void ensure_cjk_font() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) return;
  for (const char* path : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                           "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"}) {
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0) break;
  }
}

// The programs speak Chinese only: Qt's own texts (file dialogs, an edit
// box's right-click menu) come from Qt's Chinese translation, and dates and
// numbers Qt shows read as in China, whatever the locale of the session.
void speak_chinese() {
  static bool done = false;
  if (done) return;
  done = true;
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  auto* qt_texts = new QTranslator(QCoreApplication::instance());
  if (qt_texts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt_texts);
}

}  // namespace

void ensure_app() {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char arg0[] = "hall";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
  }
  ensure_cjk_font();
  speak_chinese();
}

bool on_ui_thread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread();
}

void run_write(std::function<void()> fn) {
  if (on_ui_thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void run_read(const std::function<void()>& fn) {
  if (on_ui_thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

}  // namespace hall::ui
