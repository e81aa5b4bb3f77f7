#include "platform/ui/qt_file_dialog.h"

#include <QDateTime>
#include <QEvent>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <initializer_list>

#include "platform/ui/path_text.h"

namespace hall::ui {
namespace {

enum Column { kName, kSize, kType, kDate };

// Qt's file list writes sizes and dates in the system's locale, not in Qt's
// default one (a fresh Debian's C.UTF-8 gives "28 Dec 2026 23:59:59" and
// "512 bytes"), and its "Folder" has no Chinese translation: these three
// are written here in the Chinese locale, as Qt's own texts are.
class ChineseColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    const QModelIndex source = mapToSource(index);
    if (role != Qt::DisplayRole || files == nullptr || !source.isValid())
      return QIdentityProxyModel::data(index, role);
    const QLocale china(QLocale::Chinese, QLocale::China);
    switch (index.column()) {
      case kSize:
        if (!files->isDir(source)) return china.formattedDataSize(files->size(source));
        break;
      case kType:
        if (files->isDir(source))
          return files->fileInfo(source).isRoot() ? QStringLiteral("驱动器")
                                                  : QStringLiteral("文件夹");
        break;  // a file's comes from the MIME database, in Qt's default locale: Chinese
      case kDate:
        return china.toString(files->lastModified(source), QLocale::ShortFormat);
      default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// Qt gives its toolbar buttons a fixed 20x20 pixels; a skin's tool-button
// padding (8 pixels each side) would leave their pictures 2 pixels wide.
void leave_room_for_pictures(QFileDialog& dialog) {
  for (const char* name : {"backButton", "forwardButton", "toParentButton", "newFolderButton",
                           "listModeButton", "detailModeButton"})
    if (auto* b = dialog.findChild<QToolButton*>(QString::fromLatin1(name)))
      b->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
}

// Sizes and dates whole and every column inside the list, measured in the
// skin's font, which the list has once it is shown. Qt sizes the columns
// when the dialog is made, in the font of the moment and for English texts;
// the name column gives up what the others need.
void fit_columns(QTreeView& view) {
  const QLocale china(QLocale::Chinese, QLocale::China);
  const QFontMetrics fm = view.fontMetrics();
  const int margin =
      2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 4;
  auto widen = [&](int column, std::initializer_list<QString> texts) {
    int wanted = 0;
    for (const QString& t : texts) wanted = std::max(wanted, fm.horizontalAdvance(t) + margin);
    if (view.columnWidth(column) < wanted) view.setColumnWidth(column, wanted);
  };
  widen(kSize, {china.formattedDataSize(1023), china.formattedDataSize(1048565)});  // "1023.99 KiB"
  widen(kDate,
        {china.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat)});
  const int others = view.columnWidth(kSize) + view.columnWidth(kType) + view.columnWidth(kDate);
  const int room = view.viewport()->width() - others;
  if (view.columnWidth(kName) > room)
    view.setColumnWidth(kName, std::max(room, view.viewport()->width() / 3));
}

class FitColumnsWhenShown : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* view = qobject_cast<QTreeView*>(watched)) fit_columns(*view);
      watched->removeEventFilter(this);
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<QFileDialog> make_file_dialog(const FileRequest& rq, QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, qs(rq.title), disk_path(rq.folder),
                                              QString::fromUtf8(qt_filter(rq.filter)));
  dialog->setOption(QFileDialog::DontUseNativeDialog);  // so that it speaks Chinese
  dialog->setAcceptMode(rq.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(rq.multi  ? QFileDialog::ExistingFiles
                      : rq.save ? QFileDialog::AnyFile
                                : QFileDialog::ExistingFile);
  dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围:"));
  dialog->setLabelText(QFileDialog::FileName, QStringLiteral("文件名:"));
  dialog->setLabelText(QFileDialog::FileType, QStringLiteral("文件类型:"));
  dialog->setLabelText(QFileDialog::Accept,
                       rq.save ? QStringLiteral("保存") : QStringLiteral("打开"));
  dialog->setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
  dialog->setProxyModel(new ChineseColumns(dialog.get()));
  leave_room_for_pictures(*dialog);
  if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
    view->installEventFilter(new FitColumnsWhenShown(view));
  return dialog;
}

}  // namespace hall::ui
