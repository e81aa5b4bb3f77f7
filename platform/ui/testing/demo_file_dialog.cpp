/*
 * Builds a repeatable scene for the programs' file dialog. It makes a folder holding one
 * sub-folder and four sparse song files, all stamped with one fixed time. It then opens the dialog
 * on that folder and waits until the list shows all five entries with their types filled in.
 * song_dialog_with_its_folder places this folder in a temporary directory and redirects QSettings,
 * and both are torn down when the dialog is destroyed. FreshDialogSettings points the user-scope
 * QSettings paths at another folder and resets them on destruction.
 */
#include "platform/ui/testing/demo_file_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "platform/ui/qt_file_dialog.h"
#include "platform/ui/testing/ui_driver.h"

namespace hall::ui::demo {
namespace {

struct Song {
  const char* name;
  qint64 bytes;
};
const Song kSongs[] = {{"七里香.mp3", 4562911},
                       {"月亮代表我的心.mp3", 3211264},
                       {"童话.mp3", 5013504},
                       {"铃声.mp3", 512}};
const char kSubFolder[] = "上传歌曲";
// Four songs plus the sub-folder.
constexpr int kEntries = 5;

void set_date(const QString& path) {
  // The access and modification times are set to the same whole second. The result of utimensat is
  // ignored.
  const timespec when{song_folder_date().toSecsSinceEpoch(), 0};
  const timespec both[2] = {when, when};
  ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), both, 0);
}

}  // namespace

QDateTime song_folder_date() { return QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)); }

void make_song_folder(const std::string& folder) {
  QDir dir(QString::fromStdString(folder));
  dir.mkpath(QString::fromUtf8(kSubFolder));
  for (const Song& s : kSongs) {
    QFile f(dir.filePath(QString::fromUtf8(s.name)));
    // resize on the new empty file extends it to s.bytes; a sparse file shows that size.
    if (f.open(QIODevice::WriteOnly)) f.resize(s.bytes);  // sparse: no disk space taken
    f.close();
    // The date is set after closing, since writing would move the modification time again.
    set_date(f.fileName());
  }
  // The folder is dated last, because creating each file inside it updates the folder's own
  // modification time.
  set_date(dir.filePath(QString::fromUtf8(kSubFolder)));
}

std::unique_ptr<QFileDialog> show_song_dialog(const std::string& folder) {
  FileRequest rq{Text::from_utf8("请选择文件"), Text::from_utf8("音乐文件|*.mp3"),
                 Text::from_utf8(folder), false, false};
  std::unique_ptr<QFileDialog> dialog = make_file_dialog(rq);
  dialog->show();
  // Finds Qt's own detail view by its object name; a dialog without it gives nullptr.
  auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return nullptr;
  // Qt lists the folder and then reads each entry's type in threads of its own.
  auto complete = [view] {
    QAbstractItemModel* m = view->model();
    // Column 2 is the Type column of Qt's file-system model (name, size, type, date), which fills
    // in later than the names.
    if (m->rowCount(view->rootIndex()) != kEntries) return false;
    for (int row = 0; row < kEntries; ++row)
      if (m->index(row, 2, view->rootIndex()).data().toString().isEmpty()) return false;
    return true;
  };
  // Polls for up to 10 seconds and processes events meanwhile.
  if (!QTest::qWaitFor(complete, 10000)) return nullptr;
  drive::settle();
  return dialog;
}

std::unique_ptr<QWidget> song_dialog_with_its_folder() {
  // Heap-allocated so that the clean-up lambda can own them beyond this function, until the dialog
  // is destroyed.
  auto* root = new QTemporaryDir();
  auto* fresh = new FreshDialogSettings(root->filePath(QStringLiteral("settings")));
  const std::string songs = root->filePath(QStringLiteral("歌曲")).toStdString();
  make_song_folder(songs);
  std::unique_ptr<QFileDialog> dialog = show_song_dialog(songs);
  // After the dialog has written its settings, on its way out.
  auto clean_up = [root, fresh] {
    delete fresh;
    delete root;
  };
  if (dialog == nullptr) {
    clean_up();
    return nullptr;
  }
  // With no context object, the lambda runs when destroyed is emitted. That happens from the
  // QObject destructor, after the dialog's own destructor has finished.
  QObject::connect(dialog.get(), &QObject::destroyed, clean_up);
  return dialog;
}

FreshDialogSettings::FreshDialogSettings(const QString& folder) {
  // Both the native and the INI user-scope paths are redirected, so either format lands in folder.
  for (QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(f, QSettings::UserScope, folder);
}

FreshDialogSettings::~FreshDialogSettings() {
  // Resets both paths to the generic config location, not to whatever was set before construction.
  const QString users = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  for (QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(f, QSettings::UserScope, users);
}

}  // namespace hall::ui::demo
