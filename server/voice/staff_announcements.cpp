// The purchase and staff-call announcements: they interrupt the song,
// speak at the call volume and give the song back.
#include "platform/audio/media_player.h"
#include "platform/net/client_address.h"
#include "server/core/hall_server.h"
#include "server/voice/announcement_frame.h"
#include "server/voice/clip_player.h"
#include "server/voice/scheme_radios.h"
#include "server/voice/voice.h"

namespace hall {
namespace {

const char* tail_word(AnnouncementKind kind, int call_kind) {
  if (kind == AnnouncementKind::purchase) return "购买商品";
  return call_kind == 0 ? "需要网管帮助" : "需要服务员帮助";
}

// The announcement as one line of stderr; a name's control bytes (it comes
// from a client) are not written out.
std::string described(AnnouncementKind kind, const Text& name, int call_kind) {
  std::string line = name.to_utf8();
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return line + ' ' + tail_word(kind, call_kind);
}

// What is said (name, scheme, kind of call) is fixed now; the song is
// paused and given back when the announcement sounds.
void announce(HallServer& s, AnnouncementKind kind, const Text& name, int call_kind,
              const Text& from) {
  HallServer* p = &s;
  Timeline t;
  t.push_back({[p] {
    apply_call_volume(*p);
    p->song_player.media_pause();
  }});
  append_clip_steps(t, staff_announcement_clips(kind, name, scheme_in_force(s), call_kind));
  t.push_back({[p] {
    // While an announcement file is under way (时钟10 running) its own end
    // resumes the song; resuming here would play the song over the file.
    if (p->song_player.media_state() == kMediaPaused && !p->timer("时钟10").running())
      p->song_player.media_play(p->song_player.media_position());
    apply_song_volume(*p);
  }});
  // Heard minutes late, a call or order is news to nobody: the staff have
  // the list.
  // Every connection of one PC shares the key.
  s.announcer.queue(announcement_key(kind, from.empty() ? name : client_of_peer(from)), std::move(t),
                    WorthSaying{kAnnouncementWorthSayingMs, described(kind, name, call_kind)});
}

}  // namespace

void announce_purchase(HallServer& s, const Text& from) {
  announce(s, AnnouncementKind::purchase, s.g.purchase_machine_name, 0, from);
}

void announce_staff_call(HallServer& s, const Text& from) {
  announce(s, AnnouncementKind::staff_call, s.g.caller_machine_name, s.g.last_call_kind, from);
}

}  // namespace hall
