// Without a usable audio device the volume control reports "cannot open" and
// everything else goes on over SDL's dummy driver. Its own program: SDL's
// audio is opened once per process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/audio/media_player.h"
#include "platform/audio/sound.h"
#include "platform/audio/volume_control.h"
#include "tests/fixtures/audio/fixtures.h"

namespace hall {
namespace {

TEST(NoAudioDevice, VolumeCannotOpenButPlayersStillWork) {
  // A driver that does not exist stands for a machine without a sound card.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  VolumeControl vol;
  EXPECT_FALSE(vol.volume_open(4104));
  EXPECT_EQ(vol.volume_read_level(), kVolumeFullScale);
  vol.volume_set(30000, 30000);
  EXPECT_EQ(vol.volume_read_level(), 30000);

  MediaPlayer song;
  ASSERT_TRUE(song.media_open(testing::audio_fixture("song_cbr.mp3")));
  song.media_play(0);
  EXPECT_EQ(song.media_state(), kMediaPlaying);
  MediaPlayer ann(PlayerKind::announcement);
  ASSERT_TRUE(ann.media_open(testing::audio_fixture("ann_ima.wav")));
  ann.media_play(0);
  EXPECT_EQ(ann.media_state(), kMediaPlaying);
  EXPECT_TRUE(sound_play(testing::audio_fixture("clip.wav")));
}

}  // namespace
}  // namespace hall
