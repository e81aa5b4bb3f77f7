/*
 * A test double for the dialog service that installs itself for as long as it lives. It hands out
 * queued answers and path lists in first-in, first-out order, and it logs every box and file
 * request shown.
 */
#include "platform/ui/scripted_dialogs.h"

#include "platform/events/dispatch.h"

namespace hall::ui {

ScriptedDialogs::ScriptedDialogs() { set_dialog_service(this); }
// Destruction installs nullptr; it does not restore any service that was installed before this
// one.
ScriptedDialogs::~ScriptedDialogs() { set_dialog_service(nullptr); }

void ScriptedDialogs::answer_next(int answer, std::function<void()> while_open) {
  answers_.push_back({answer, std::move(while_open)});
}

void ScriptedDialogs::choose_next(std::vector<Text> paths) { paths_.push_back(std::move(paths)); }

int ScriptedDialogs::message_box(const Text& text, int style, const Text& title) {
  boxes_.push_back({text, style, title});
  // The box is "open" for as long as this scope lives.
  ModalScope modal;
  // Boxes are logged and the modal scope opened before an answer is looked up, so an unscripted
  // box is still recorded. Low four bits equal to 4 get kNo.
  if (answers_.empty()) return (style & 0x0F) == 4 ? kNo : kOk;
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  // This runs inside the modal scope, so anything it triggers sees a dialog as open.
  if (a.while_open) a.while_open();
  return a.answer;
}

std::vector<Text> ScriptedDialogs::choose_files(const FileRequest& request) {
  files_.push_back(request);
  ModalScope modal;
  if (paths_.empty()) return {};
  std::vector<Text> p = std::move(paths_.front());
  paths_.pop_front();
  return p;
}

}  // namespace hall::ui
