#pragma once
// songdesk shows most answers of the server in PromptPopup: a small window
// that slides up at the bottom right of the screen, stays about five
// seconds (five ticks of its 时钟1) and slides down again.
//
//   Prompts prompts;                  // songdesk's program-level part
//   prompts.ShowPrompt("点播成功"_gbk);
//
// A prompt that comes while a popup is on screen replaces its texts and
// starts its five seconds again; one that comes while a popup is leaving
// gets a popup of its own. Each popup slides out and is destroyed once,
// whether its countdown ends or its close box is used, even mid-slide.
#include <memory>
#include <vector>

#include "platform/events/timer.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"

namespace hall::songdesk {

// PromptPopup, 257 x 208, "提示:".
ui::WindowSpec prompt_popup_spec();

// One popup and its countdown.
class PromptPopup : public std::enable_shared_from_this<PromptPopup> {
 public:
  // Built, not yet shown. `popup_tick` is the program's counter.
  static std::shared_ptr<PromptPopup> create(int* popup_tick);
  ~PromptPopup();
  PromptPopup(const PromptPopup&) = delete;
  PromptPopup& operator=(const PromptPopup&) = delete;

  ui::Window& win() { return *window_; }
  std::shared_ptr<ui::Window> window() { return window_; }
  Timer& countdown() { return timer_; }  // 时钟1
  bool leaving() const { return leaving_; }

  // on_created: below the resting place, countdown from tick 1.
  void start_prompt_popup();
  // on_first_activated: up into the resting place.
  void slide_in_prompt();
  // 时钟1: the fifth tick starts the slide out.
  void count_down_prompt_popup();
  // Fifth tick or close box: down out of sight, then destroyed.
  void slide_out_prompt();

 private:
  explicit PromptPopup(int* popup_tick);

  std::shared_ptr<ui::Window> window_;
  Timer timer_;
  int* popup_tick_;
  bool leaving_ = false;
};

// songdesk's entry to the popups: ShowPrompt and popup_tick.
class Prompts {
 public:
  Prompts() = default;
  ~Prompts();
  Prompts(const Prompts&) = delete;
  Prompts& operator=(const Prompts&) = delete;

  // Loads the popup (not modal) and shows `text` ("\r\n" breaks lines) with
  // the time it was shown.
  void ShowPrompt(const Text& text);
  // The popup showing the last prompt while it has not started to leave.
  PromptPopup* shown() const;

  int popup_tick = 0;  // 1 to 5: the number of the countdown's next tick

 private:
  std::shared_ptr<PromptPopup> current_;
  std::vector<std::shared_ptr<PromptPopup>> leaving_;  // until destroyed
};

}  // namespace hall::songdesk
