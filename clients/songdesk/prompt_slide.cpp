/*
 * Places the prompt popup at the bottom right and slides it in fixed pixel steps, passing each
 * step to a place callback that may end the slide early.
 */
#include "clients/songdesk/prompt_slide.h"

#include <cmath>

namespace hall::songdesk {

PromptSlide prompt_slide(int screen_w, int screen_h, int popup_w, int popup_h) {
  PromptSlide s;
  s.left = screen_w - popup_w - 10;
  s.rest_top = screen_h - popup_h - 35;
  s.start_top = screen_h - 35;
  // For a 1024 x 768 screen and a 257 x 208 popup: left 757, rest_top 525, start_top 733, step 26,
  // so slide_up reaches 525 on step 8.
  s.step = static_cast<int>(std::floor((screen_h - popup_h - 35) / 20.0));
  s.screen_height = screen_h;
  return s;
}

int slide_up(const PromptSlide& s, const std::function<bool(int top)>& place) {
  int top = s.start_top;
  int steps = 0;
  while (steps < kMaxSlideSteps) {
    top -= s.step;
    ++steps;
    if (!place(top)) break;
    if (top - s.rest_top <= 0) break;
  }
  return steps;
}

int slide_down(const PromptSlide& s, int top, const std::function<bool(int top)>& place) {
  int steps = 0;
  while (steps < kMaxSlideSteps) {
    top += s.step;
    ++steps;
    if (!place(top)) break;
    if (top >= s.screen_height) break;
  }
  return steps;
}

}  // namespace hall::songdesk
