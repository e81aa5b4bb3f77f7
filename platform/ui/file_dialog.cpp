/*
 * Keeps a file-dialog control's title, filter, folder, last chosen file and save flag as plain
 * fields, with a hidden child widget only to tie the control to its window. open and open_multi
 * pass these fields to the dialog service as a FileRequest and record the first returned path in
 * file_name_. The setters and getters go through write and read.
 */
#include "platform/ui/file_dialog.h"

#include <QWidget>

#include "platform/ui/dialogs.h"

namespace hall::ui {

QWidget* FileDialog::make_widget(const ControlSpec& spec, QWidget* parent) {
  title_ = spec.caption;
  // Only the first spec item is used, as the filter.
  if (!spec.items.empty()) filter_ = spec.items.front();
  save_ = spec.flags & kSaveDialog;
  // Not drawn: a hidden stand-in gives the dialog a life tied to its window.
  auto* w = new QWidget(parent);
  w->hide();
  return w;
}

void FileDialog::set_filter(const Text& f) { write([this, f] { filter_ = f; }); }
Text FileDialog::filter() const { return read<Text>([this] { return filter_; }); }
void FileDialog::set_folder(const Text& f) { write([this, f] { folder_ = f; }); }
Text FileDialog::folder() const { return read<Text>([this] { return folder_; }); }
Text FileDialog::file_name() const { return read<Text>([this] { return file_name_; }); }
void FileDialog::set_file_name(const Text& n) { write([this, n] { file_name_ = n; }); }

bool FileDialog::open() {
  std::vector<Text> r = dialog_service().choose_files({title_, filter_, folder_, false, save_});
  // An empty result means cancelled and leaves file_name_ as it was.
  if (r.empty()) return false;
  file_name_ = r.front();
  return true;
}

std::vector<Text> FileDialog::open_multi() {
  // A multi-file request never sets the save flag.
  std::vector<Text> r = dialog_service().choose_files({title_, filter_, folder_, true, false});
  if (!r.empty()) file_name_ = r.front();
  return r;
}

}  // namespace hall::ui
