#pragma once
// Where the prompt popup rests and how it slides, in screen pixels: it
// rests at the bottom right, 10 pixels from the right edge and 35 above the
// bottom, and moves 1/20 of its resting top per step. Each slide is bounded,
// so it ends even on a screen too small for a positive step.
#include <functional>

namespace hall::songdesk {

constexpr int kMaxSlideSteps = 222;

struct PromptSlide {
  int left = 0;       // sw - w - 10
  int rest_top = 0;   // sh - h - 35
  int start_top = 0;  // sh - 35: only the top strip inside the screen
  int step = 0;       // floor((sh - h - 35) / 20)
  int screen_height = 0;
};
PromptSlide prompt_slide(int screen_w, int screen_h, int popup_w, int popup_h);

// Each step calls `place(top)`, which puts the popup there, pauses and lets
// events run; it returns false when the popup has gone meanwhile, which
// ends the slide. Both return the number of steps taken.
// Up from start_top until the top is no longer above rest_top.
int slide_up(const PromptSlide& s, const std::function<bool(int top)>& place);
// Down from `top` until it reaches the screen's bottom edge.
int slide_down(const PromptSlide& s, int top, const std::function<bool(int top)>& place);

}  // namespace hall::songdesk
