// The purchase and staff-call announcements: they interrupt the song,
// speak at the call volume and give the song back.
#include "platform/audio/media_player.h"
#include "server/core/hall_server.h"
#include "server/voice/announcement_frame.h"
#include "server/voice/clip_player.h"
#include "server/voice/scheme_radios.h"
#include "server/voice/voice.h"

namespace hall {
namespace {

void announce(HallServer& s, AnnouncementKind kind, const Text& name) {
  apply_call_volume(s);
  s.song_player.media_pause();
  play_clips(staff_announcement_clips(kind, name, scheme_in_force(s), s.g.last_call_kind));
  // While an announcement file is under way (时钟10 running) its own end
  // resumes the song; resuming here would play the song over the file.
  if (s.song_player.media_state() == kMediaPaused && !s.timer("时钟10").running())
    s.song_player.media_play(s.song_player.media_position());
  apply_song_volume(s);
}

}  // namespace

void announce_purchase(HallServer& s) {
  announce(s, AnnouncementKind::purchase, s.g.purchase_machine_name);
}

void announce_staff_call(HallServer& s) {
  announce(s, AnnouncementKind::staff_call, s.g.caller_machine_name);
}

}  // namespace hall
