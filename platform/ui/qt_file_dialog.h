#pragma once
// Internal (Qt): the file dialog the programs show. Qt's own (not the
// desktop's), so that it speaks Chinese: labels, types, sizes and dates,
// whatever the session's locale; readable in every skin.
#include <QFileDialog>
#include <memory>

#include "platform/ui/dialogs.h"

namespace hall::ui {

// Built for `rq` and not shown; the caller runs it.
std::unique_ptr<QFileDialog> make_file_dialog(const FileRequest& rq, QWidget* parent = nullptr);

}  // namespace hall::ui
