/*
 * Starts a clip by handing it to the audio backend currently in use.
 */
#include "platform/audio/sound.h"

#include "platform/audio/audio_backend.h"

namespace hall {

bool sound_play(const std::string& path) { return audio_backend()->play_clip(path); }

}  // namespace hall
