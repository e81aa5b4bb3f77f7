#pragma once
// The announcement scheme as the console shows it: radios 单选框1-3, one
// ticked. The ticked radio is the scheme in force; [config] plan only
// carries the choice to the next run (the settings page saves it).
#include <string_view>

#include "server/voice/announcement_scheme.h"

namespace hall {

class HallServer;

// Read at the start of every announcement: the first ticked radio.
AnnouncementScheme scheme_in_force(HallServer& s);

// on_click of 单选框1, 单选框2, 单选框3: a ticked radio unticks the other two.
void select_announcement_scheme(HallServer& s, std::string_view radio);

// Start-up: ticks the radio of [config] plan; anything but "1", "2" or "3"
// ends the program with "读取配置文件出错!".
void load_announcement_scheme(HallServer& s);

}  // namespace hall
