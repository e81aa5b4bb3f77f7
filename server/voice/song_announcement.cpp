#include "server/voice/song_announcement.h"

#include <iterator>

#include "platform/text/text_ops.h"
#include "server/core/hall_server.h"
#include "server/voice/clip_player.h"
#include "server/voice/scheme_radios.h"
#include "server/voice/voice.h"

namespace hall {
namespace {

bool starts_with_letter(const Text& name) {
  if (name.gbk().empty()) return false;
  char c = name.gbk()[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The dedication part: silent when the target gives nothing to say.
void append_dedication(std::vector<ClipStep>& out, const Text& target, AnnouncementScheme scheme) {
  NameClips target_clips = compose_name_clips(target, scheme);
  if (!target_clips) return;
  out.push_back({Text(), 400});
  out.push_back({"为.wav"_gbk, 600});
  out.insert(out.end(), target_clips->begin(), target_clips->end());
  // A target read as one digit goes straight on to the tail.
  bool one_digit = scheme != AnnouncementScheme::by_byte && name_digits(target).gbk().size() == 1;
  if (!one_digit) out.push_back({Text(), 200});
  out.push_back({"点播的歌曲.wav"_gbk, 1400});
  out.push_back({"请欣赏.wav"_gbk, 1500});
}

}  // namespace

std::vector<ClipStep> song_request_clips(const Text& requester, const Text& target,
                                         AnnouncementScheme scheme) {
  NameClips name_clips = compose_name_clips(requester, scheme);
  if (!name_clips) return {};
  std::vector<ClipStep> out{{"下面播放.wav"_gbk, 1500}};
  out.insert(out.end(), name_clips->begin(), name_clips->end());
  if (target.empty()) {
    out.push_back({"点播的歌曲.wav"_gbk, 1500});
    return out;
  }
  // A requester read without its zone has the target read the same way.
  AnnouncementScheme target_scheme = scheme;
  if (scheme == AnnouncementScheme::zone_and_number && !starts_with_letter(requester))
    target_scheme = AnnouncementScheme::as_number;
  append_dedication(out, target, target_scheme);
  out.push_back({Text(), 1500});
  return out;
}

void announce_song_request(HallServer& s, Timeline then) {
  ui::Window& w = s.win();
  // Keeps the queue from starting a second song until this one has started.
  w.check("选择框2").set_ticked(true);
  s.timer("时钟1").set_interval(0);
  ui::ListView& queue = w.list("超级列表框1");
  const Text requester = queue.cell(0, 0);
  HallServer* p = &s;
  Timeline t{{[p] { apply_call_volume(*p); }}};
  append_clip_steps(t, song_request_clips(requester, queue.cell(0, 4), scheme_in_force(s)));
  t.insert(t.end(), std::make_move_iterator(then.begin()), std::make_move_iterator(then.end()));
  // Never refused nor dropped: 选择框2 waits for the start at its end, and at
  // most one song is ever on its way.
  s.announcer.queue(std::move(t));
}

}  // namespace hall
