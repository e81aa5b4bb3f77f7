/*
 * Passes each VolumeControl call to the audio backend in use; volume_open ignores its line
 * argument.
 */
#include "platform/audio/volume_control.h"

#include "platform/audio/audio_backend.h"

namespace hall {

bool VolumeControl::volume_open(int) { return audio_backend()->output_open(); }
int VolumeControl::volume_read_level() { return audio_backend()->level(); }
void VolumeControl::volume_set(int left, int right) { audio_backend()->set_level(left, right); }

}  // namespace hall
