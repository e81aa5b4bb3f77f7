#include "clients/songdesk/prompt_popup.h"

#include <algorithm>

#include "clients/songdesk/prompt_slide.h"
#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/text/date_time.h"

namespace hall::songdesk {

ui::WindowSpec prompt_popup_spec() {
  using ui::ControlSpec;
  using ui::Kind;
  ui::WindowSpec s;
  s.name = "PromptPopup";
  s.caption = "提示:"_gbk;
  s.width = 257;
  s.height = 208;
  s.controls = {
      // The background: one page whose tabs stay out of sight.
      ControlSpec{Kind::AdvancedTabControl, "高级选择夹1", 0, 0, 257, 208}
          .with_flags(ui::kNoTabs)
          .with_items({Text()}),
      ControlSpec{Kind::TransparentLabel, "透明标签1", 12, 10, 120, 18, "温馨提示:"_gbk}.on("高级选择夹1", 0),
      ControlSpec{Kind::PictureBox, "图片框2", 205, 6, 40, 40}.on("高级选择夹1", 0),
      ControlSpec{Kind::TransparentLabel, "透明标签2", 12, 52, 232, 80}.on("高级选择夹1", 0),
      ControlSpec{Kind::TransparentLabel, "透明标签3", 12, 176, 232, 18}.on("高级选择夹1", 0),
  };
  return s;
}

std::shared_ptr<PromptPopup> PromptPopup::create(int* popup_tick) {
  std::shared_ptr<PromptPopup> p(new PromptPopup(popup_tick));
  // Handlers hold the popup only while they run, so dropping it from
  // Prompts never frees it under a running handler.
  std::weak_ptr<PromptPopup> weak = p;
  ui::Window& w = *p->window_;
  w.on_created = [weak] {
    if (auto self = weak.lock()) self->start_prompt_popup();
  };
  w.on_first_activated = [weak] {
    if (auto self = weak.lock()) self->slide_in_prompt();
  };
  w.on_query_close = [weak] {
    if (auto self = weak.lock()) self->slide_out_prompt();
    return 0;  // the slide has destroyed it already
  };
  p->timer_.on_tick = [weak] {
    if (auto self = weak.lock()) self->count_down_prompt_popup();
  };
  return p;
}

namespace {

// Built where it starts its slide, so it never shows elsewhere first.
ui::WindowSpec spec_below_the_screen() {
  ui::WindowSpec s = prompt_popup_spec();
  s.left = ui::screen_width() - s.width - 10;
  s.top = ui::screen_height() - 35;
  return s;
}

}  // namespace

PromptPopup::PromptPopup(int* popup_tick)
    : window_(ui::Window::create(spec_below_the_screen())), popup_tick_(popup_tick) {
  bool ok = false;
  Bytes picture = file_read_all(program_dir() + "\\icons\\songdesk.png"_gbk, &ok);
  if (ok) window_->picture("图片框2").set_picture(picture);
}

PromptPopup::~PromptPopup() {
  timer_.set_interval(0);
  timer_.on_tick = nullptr;
  if (!window_->destroyed()) ui::window_destroy(*window_);
}

namespace {

PromptSlide slide_of(ui::Window& w) {
  return prompt_slide(ui::screen_width(), ui::screen_height(), w.width(), w.height());
}

}  // namespace

void PromptPopup::start_prompt_popup() {
  PromptSlide s = slide_of(win());
  win().move(s.left, s.start_top);
  *popup_tick_ = 1;
  timer_.set_interval(1000);
}

void PromptPopup::slide_in_prompt() {
  if (leaving_) return;
  PromptSlide s = slide_of(win());
  win().move(s.left, s.start_top);
  slide_up(s, [this, &s](int top) {
    win().move(s.left, top);
    wait_ms(1);
    process_events();
    return !leaving_;  // the close box may have been used meanwhile
  });
  if (leaving_) return;
  win().move(s.left, s.rest_top);
}

void PromptPopup::count_down_prompt_popup() {
  if (*popup_tick_ == 5) {
    timer_.set_interval(0);
    slide_out_prompt();
  } else {
    ++*popup_tick_;
  }
}

void PromptPopup::slide_out_prompt() {
  if (leaving_) return;  // out once, however many ways it is asked to go
  leaving_ = true;
  timer_.set_interval(0);
  PromptSlide s = slide_of(win());
  int left = win().left();
  slide_down(s, win().top(), [this, left](int top) {
    win().move(left, top);
    wait_ms(1);
    process_events();
    return !win().destroyed();
  });
  ui::window_destroy(win());
}

Prompts::~Prompts() = default;

PromptPopup* Prompts::shown() const {
  return current_ && !current_->leaving() ? current_.get() : nullptr;
}

void Prompts::ShowPrompt(const Text& text) {
  if (shown() != nullptr) {
    // The popup on screen takes the new text and stays its five seconds.
    popup_tick = 1;
    current_->countdown().set_interval(1000);
  } else {
    std::erase_if(leaving_, [](const auto& p) { return p->win().destroyed(); });
    if (current_) leaving_.push_back(std::move(current_));
    current_ = PromptPopup::create(&popup_tick);
    ui::window_load(current_->window(), false);
  }
  current_->win().label("透明标签2").set_text(text);
  current_->win().label("透明标签3").set_text(to_text(time_now()));
}

}  // namespace hall::songdesk
