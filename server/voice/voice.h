#pragma once
// Voice announcements: volumes, spoken announcements, announcement files
// and prompts.
#include "platform/text/text.h"

namespace hall {

class HallServer;

void apply_call_volume(HallServer& s);
void apply_song_volume(HallServer& s);
void announce_staff_call(HallServer& s);
void announce_purchase(HallServer& s);
// Speaks the head request of 超级列表框1; ticks 选择框2 and leaves it ticked.
void announce_song_request(HallServer& s);

// Announcement files of sound\定时播音 on 媒体播放2 (name without ".wav").
void play_announcement_file(HallServer& s, const Text& name);
void play_scheduled_prompt(HallServer& s);  // plays g.scheduled_prompt_name

void load_daily_prompts(HallServer& s);     // out.edb -> 超级列表框8
void load_interval_prompts(HallServer& s);  // ouot.edb -> 超级列表框9

// The 网吧提示 page's operations.
void add_daily_prompt(HallServer& s);
void delete_daily_prompt(HallServer& s);
void delete_all_prompts(HallServer& s);
void add_interval_prompt(HallServer& s);
void delete_interval_prompt(HallServer& s);
void delete_all_interval_prompts(HallServer& s);

// The fixed-announcement buttons, the previews and the prompt pages.
void wire_prompts(HallServer& s);

// Timer handlers.
void check_daily_prompts(HallServer& s);         // 时钟5
void rearm_daily_prompt_check(HallServer& s);    // 时钟6
void count_down_interval_prompts(HallServer& s); // 时钟7
void resume_after_announcement(HallServer& s);   // 时钟10

}  // namespace hall
