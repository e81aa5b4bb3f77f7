// Announcements are not built yet: nothing is spoken and no prompt plays.
#include "server/voice/voice.h"

namespace hall {

void apply_call_volume(HallServer&) {}
void apply_song_volume(HallServer&) {}
void announce_staff_call(HallServer&) {}
void announce_purchase(HallServer&) {}
void load_daily_prompts(HallServer&) {}
void load_interval_prompts(HallServer&) {}
void check_daily_prompts(HallServer&) {}
void rearm_daily_prompt_check(HallServer&) {}
void count_down_interval_prompts(HallServer&) {}
void resume_after_announcement(HallServer&) {}

}  // namespace hall
