#pragma once
// Message boxes and file dialogs, all through one service. The real one
// shows Qt dialogs; tests install ScriptedDialogs (scripted_dialogs.h),
// which answers ahead and records what was shown. While a dialog is open
// the event loop runs and other handlers are delivered (hall::ModalScope).
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace hall::ui {

// Styles: icon and buttons of a message box.
enum BoxStyle : int {
  kPlainBox = 0,
  kErrorBox = 16,
  kQuestionBox = 36,  // question icon, Yes and No buttons
  kWarningBox = 48,
  kInformationBox = 64,
};
// Answers, as the console compares them.
enum BoxAnswer : int { kOk = 1, kYes = 6, kNo = 7 };

// Every box also writes one line "program: title: text" to stderr. Without
// a display (the offscreen platform) the real service answers at once with
// the default button (是 for a question) and a file dialog as cancelled.
int message_box(const Text& text, int style = kPlainBox, const Text& title = Text());

// A file dialog: title, filter in the form "图片文件|*.bmp;*.jpg|所有文件|*.*",
// the first folder. Paths are system texts with "\" between folders, as the
// console logic cuts them; the file layer maps them to disk paths.
struct FileRequest {
  Text title;
  Text filter;
  Text folder;
  bool multi = false;
  bool save = false;
};
// The chosen path, or the empty text when cancelled.
Text file_dialog_open(const Text& title, const Text& filter, const Text& folder);
// The chosen full paths in the dialog's order; none when cancelled.
std::vector<Text> multi_file_dialog(const Text& title, const Text& filter, const Text& folder);

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual int message_box(const Text& text, int style, const Text& title) = 0;
  virtual std::vector<Text> choose_files(const FileRequest& request) = 0;
};

// Installs a service (nullptr: the real Qt dialogs). Not owned.
void set_dialog_service(DialogService* service);
DialogService& dialog_service();

// A Qt file-dialog filter from "描述|*.a;*.b|..." ("描述 (*.a *.b);;...").
std::string qt_filter(const Text& filter);

}  // namespace hall::ui
