#pragma once
// For tests: answers message boxes and file dialogs ahead and records what
// was shown, like KeePassXC's MessageBox::setNextAnswer. Installed while
// it lives. A box without a queued answer gets kNo when it asks Yes/No and
// kOk otherwise; a file dialog without one is cancelled.
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/dialogs.h"

namespace hall::ui {

struct ShownBox {
  Text text;
  int style = 0;
  Text title;
};

class ScriptedDialogs : public DialogService {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  // The next box answers `answer`; `while_open` runs first, as if the user
  // waited with the box on screen (handlers are delivered meanwhile).
  void answer_next(int answer, std::function<void()> while_open = {});
  // The next file dialog returns these paths (none: cancelled).
  void choose_next(std::vector<Text> paths);

  const std::vector<ShownBox>& boxes() const { return boxes_; }
  const std::vector<FileRequest>& file_requests() const { return files_; }
  ShownBox last() const { return boxes_.empty() ? ShownBox{} : boxes_.back(); }
  void clear() { boxes_.clear(); files_.clear(); }

  int message_box(const Text& text, int style, const Text& title) override;
  std::vector<Text> choose_files(const FileRequest& request) override;

 private:
  struct Answer {
    int answer;
    std::function<void()> while_open;
  };
  std::deque<Answer> answers_;
  std::deque<std::vector<Text>> paths_;
  std::vector<ShownBox> boxes_;
  std::vector<FileRequest> files_;
};

}  // namespace hall::ui
