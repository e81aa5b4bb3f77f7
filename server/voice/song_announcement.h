#pragma once
// The announcement before a customer's song: who asked for it and, with a
// dedication, for whom.
#include <vector>

#include "platform/text/text.h"
#include "server/voice/announcement_scheme.h"
#include "server/voice/name_clips.h"

namespace hall {

// Every clip and wait, in order, for requester `requester` and dedication
// target `target` (empty: no dedication). Empty when the requester gives
// nothing to say. Pure: reads nothing else and plays nothing.
std::vector<ClipStep> song_request_clips(const Text& requester, const Text& target,
                                         AnnouncementScheme scheme);

}  // namespace hall
