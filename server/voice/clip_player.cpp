#include "server/voice/clip_player.h"

#include "platform/audio/sound.h"
#include "platform/files/files.h"

namespace hall {

void start_clip(const Text& clip) {
  // A missing recording is not an error: the chain goes on with its wait.
  if (!clip.empty())
    sound_play(native_path(program_dir() + Text::from_utf8("\\sound\\真人语音\\") + clip));
}

void append_clip_steps(Timeline& timeline, const std::vector<ClipStep>& clips) {
  for (const ClipStep& step : clips)
    timeline.push_back({[clip = step.clip] { start_clip(clip); }, step.wait_ms});
}

}  // namespace hall
