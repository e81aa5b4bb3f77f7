#pragma once
// 通用对话框: a file dialog the window keeps, with its filter, first folder
// and the file name it last returned. Shows through the dialog service.
#include <vector>

#include "platform/ui/control.h"

namespace hall::ui {

class FileDialog : public Control {
 public:
  FileDialog(Kind kind, std::string name) : Control(kind, std::move(name)) {}

  void set_filter(const Text& filter);  // "音乐文件|*.mp3"
  Text filter() const;
  void set_folder(const Text& folder);
  Text folder() const;
  // The full path chosen last; a cancelled dialog leaves it as it was.
  Text file_name() const;
  void set_file_name(const Text& name);
  // file_dialog_open: true when a file was chosen.
  bool open();
  // Several files at once; their full paths, none when cancelled.
  std::vector<Text> open_multi();

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
  Text read_text() const override { return title_; }
  void write_text(const Text& t) override { title_ = t; }
  Text title_, filter_, folder_, file_name_;
  bool save_ = false;
};

}  // namespace hall::ui
