#pragma once
// The fixed parts around a spoken name: what an announcement is for, its
// header and its tail.
#include <vector>

#include "platform/text/text.h"
#include "server/voice/announcement_scheme.h"
#include "server/voice/name_clips.h"

namespace hall {

enum class AnnouncementKind { song_request, purchase, staff_call };

// What a staff call asks for (last_call_kind).
constexpr int kCallForAdministrator = 0;
constexpr int kCallForWaiter = 1;

// Every clip of a purchase or staff-call announcement with its wait:
// "工作人员请注意.wav", the name, the kind's tail. Empty when the name gives
// nothing to say. `call_kind` chooses the staff call's tail.
std::vector<ClipStep> staff_announcement_clips(AnnouncementKind kind, const Text& name,
                                               AnnouncementScheme scheme, int call_kind);

}  // namespace hall
