/*
 * Builds the clip sequence for a purchase or staff-call announcement: the header clip with a wait
 * that depends on the naming scheme, then the name's own clips, then a tail clip picked by kind,
 * which waits kTailWait. A name with no clips gives an empty sequence.
 */
#include "server/voice/announcement_frame.h"

namespace hall {
namespace {

constexpr int kTailWait = 2000;

// Purchase ignores call_kind; any other kind gets the waiter tail unless call_kind is
// kCallForAdministrator.
Text tail_of(AnnouncementKind kind, int call_kind) {
  if (kind == AnnouncementKind::purchase) return Text::from_utf8("购买商品.wav");
  if (call_kind == kCallForAdministrator) return Text::from_utf8("需要网管帮助.wav");
  return Text::from_utf8("需要服务员帮助.wav");
}

}  // namespace

std::vector<ClipStep> staff_announcement_clips(AnnouncementKind kind, const Text& name,
                                               AnnouncementScheme scheme, int call_kind) {
  NameClips name_clips = compose_name_clips(name, scheme);
  // Without name clips, the header and tail are dropped too, so nothing sounds.
  if (!name_clips) return {};
  // A name spelt byte by byte starts after a longer pause.
  int header_wait = scheme == AnnouncementScheme::by_byte ? 2000 : 1500;
  std::vector<ClipStep> out{{Text::from_utf8("工作人员请注意.wav"), header_wait}};
  out.insert(out.end(), name_clips->begin(), name_clips->end());
  out.push_back({tail_of(kind, call_kind), kTailWait});
  return out;
}

}  // namespace hall
