#pragma once
// Voice clips from the clip folder (program folder + "\sound\真人语音\") as
// steps of an announcement.
#include <vector>

#include "platform/text/text.h"
#include "server/voice/announcer.h"
#include "server/voice/name_clips.h"

namespace hall {

// Starts the clip; an empty clip is a silent slot.
void start_clip(const Text& clip);
// One step per clip: the clip, then its wait until the next one starts.
void append_clip_steps(Timeline& timeline, const std::vector<ClipStep>& clips);

}  // namespace hall
