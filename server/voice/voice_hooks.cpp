// Announcement files and prompts are not built yet: no prompt plays.
#include "server/voice/voice.h"

namespace hall {

void load_daily_prompts(HallServer&) {}
void load_interval_prompts(HallServer&) {}
void check_daily_prompts(HallServer&) {}
void rearm_daily_prompt_check(HallServer&) {}
void count_down_interval_prompts(HallServer&) {}
void resume_after_announcement(HallServer&) {}

}  // namespace hall
