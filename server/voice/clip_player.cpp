#include "server/voice/clip_player.h"

#include "platform/audio/sound.h"
#include "platform/events/program_life.h"
#include "platform/files/files.h"

namespace hall {

void play_clip(const Text& clip, int wait_ms_after) {
  // A missing recording is not an error: the chain goes on with its wait.
  if (!clip.empty())
    sound_play(native_path(program_dir() + Text::from_utf8("\\sound\\真人语音\\") + clip));
  wait_ms(wait_ms_after);
}

void play_clips(const std::vector<ClipStep>& clips) {
  for (const ClipStep& step : clips) play_clip(step.clip, step.wait_ms);
}

}  // namespace hall
