#pragma once
// Internal (Qt): the file dialog the programs show. Qt's own (not the
// desktop's), so that it speaks Chinese.
#include <QFileDialog>
#include <memory>

#include "platform/ui/dialogs.h"

namespace hall::ui {

// Built for `rq` and not shown; the caller runs it.
std::unique_ptr<QFileDialog> make_file_dialog(const FileRequest& rq, QWidget* parent = nullptr);
// A file dialog's date column as wide as the longest date the session's
// locale writes there (Qt's own width cuts the C locale's "28 Dec 2026
// 23:59:59").
void fit_date_column(QFileDialog& dialog);

}  // namespace hall::ui
