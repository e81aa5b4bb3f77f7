#pragma once
// Voice announcements: volumes, spoken announcements, announcement files
// and prompts.
namespace hall {

class HallServer;

void apply_call_volume(HallServer& s);
void apply_song_volume(HallServer& s);
void announce_staff_call(HallServer& s);
void announce_purchase(HallServer& s);
// Speaks the head request of 超级列表框1; ticks 选择框2 and leaves it ticked.
void announce_song_request(HallServer& s);

void load_daily_prompts(HallServer& s);     // out.edb -> 超级列表框8
void load_interval_prompts(HallServer& s);  // ouot.edb -> 超级列表框9

// Timer handlers.
void check_daily_prompts(HallServer& s);         // 时钟5
void rearm_daily_prompt_check(HallServer& s);    // 时钟6
void count_down_interval_prompts(HallServer& s); // 时钟7
void resume_after_announcement(HallServer& s);   // 时钟10

}  // namespace hall
