#pragma once
#include "platform/ui/window_spec.h"

namespace hall::callbell {

// CallBellWindow: the heading, a rule, and the two call buttons.
ui::WindowSpec call_bell_window_spec();

}  // namespace hall::callbell
