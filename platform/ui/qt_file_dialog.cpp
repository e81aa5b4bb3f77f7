#include "platform/ui/qt_file_dialog.h"

#include <QDateTime>
#include <QLocale>
#include <QTreeView>

#include "platform/ui/path_text.h"

namespace hall::ui {

std::unique_ptr<QFileDialog> make_file_dialog(const FileRequest& rq, QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, qs(rq.title), disk_path(rq.folder),
                                              QString::fromUtf8(qt_filter(rq.filter)));
  dialog->setOption(QFileDialog::DontUseNativeDialog);  // so that it speaks Chinese
  dialog->setAcceptMode(rq.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(rq.multi ? QFileDialog::ExistingFiles
                               : rq.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围:"));
  dialog->setLabelText(QFileDialog::FileName, QStringLiteral("文件名:"));
  dialog->setLabelText(QFileDialog::FileType, QStringLiteral("文件类型:"));
  dialog->setLabelText(QFileDialog::Accept, rq.save ? QStringLiteral("保存") : QStringLiteral("打开"));
  dialog->setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
  fit_date_column(*dialog);
  return dialog;
}

void fit_date_column(QFileDialog& dialog) {
  constexpr int kDateColumn = 3;
  constexpr int kMargin = 16;  // the cell's padding and the column's edge
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return;
  // Qt's file list writes dates in the system locale's short form.
  const QString longest =
      QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
  const int wanted = view->fontMetrics().horizontalAdvance(longest) + kMargin;
  if (view->columnWidth(kDateColumn) < wanted) view->setColumnWidth(kDateColumn, wanted);
}

}  // namespace hall::ui
