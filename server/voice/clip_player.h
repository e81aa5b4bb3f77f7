#pragma once
// Playing voice clips from the clip folder (program folder + "\sound\真人语音\").
#include <vector>

#include "platform/text/text.h"
#include "server/voice/name_clips.h"

namespace hall {

// Starts the clip and pauses the caller for `wait_ms`, the time until the
// next clip starts. An empty clip is a silent slot: only the wait.
void play_clip(const Text& clip, int wait_ms);
void play_clips(const std::vector<ClipStep>& clips);

}  // namespace hall
