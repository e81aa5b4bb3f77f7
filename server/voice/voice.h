#pragma once
// Voice announcements: volumes, spoken announcements, announcement files
// and prompts.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/text/text.h"
#include "server/voice/announcement_frame.h"
#include "server/voice/announcer.h"

namespace hall {

class HallServer;

void apply_call_volume(HallServer& s);
void apply_song_volume(HallServer& s);
// The announcements queue on the hall's announcer (HallServer::announcer)
// and sound when those before them have ended. `from` is the peer that
// asked ("ip:port"; empty: the name itself): one PC has at most one
// announcement of each kind waiting, and a second is not queued.
void announce_staff_call(HallServer& s, const Text& from = Text());  // caller_machine_name
void announce_purchase(HallServer& s, const Text& from = Text());    // purchase_machine_name
// A staff call or purchase not begun within this of its request is no
// longer worth saying: it is dropped (the request stays listed).
constexpr int64_t kAnnouncementWorthSayingMs = 3 * 60 * 1000;
// The announcer's key for announcements of `kind` asked by `who` (a PC,
// client_address.h, or a machine name).
std::string announcement_key(AnnouncementKind kind, const Text& who);
// Queues the head request of 超级列表框1: its announcement (what it says is
// read now), then `then` (the start of its song).
void announce_song_request(HallServer& s, Timeline then);
// Runs `work` now, or after the announcements queued so far when the hall
// is speaking (audio that must not start over a spoken announcement). A
// non-empty `key` has at most one such run waiting.
void after_announcements(HallServer& s, const std::string& key, std::function<void()> work);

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
