#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio/sdl_backend.h"
#include "platform/audio/sound.h"
#include "platform/audio/volume_control.h"
#include "tests/fixtures/audio/fixtures.h"
#include "tests/support/temp_dir.h"

namespace hall {
namespace {

using testing::audio_fixture;

// The mixer asked directly: its questions take the device lock, so the
// device is woken for them as the backend's own calls do.
template <class F>
int ask_mixer(F question) {
  auto backend = std::static_pointer_cast<SdlAudioBackend>(audio_backend());
  auto in_use = backend->mixer_in_use();
  return question();
}
int music_volume() { return ask_mixer([] { return Mix_VolumeMusic(-1); }); }
int master_volume() { return ask_mixer([] { return Mix_MasterVolume(-1); }); }

TEST(Clips, StartAtOnceAndOverlap) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 24; i++) ASSERT_TRUE(sound_play(audio_fixture("clip.wav")));
  // Decoded once, then kept: two dozen starts take no time to speak of.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_GE(ask_mixer([] { return Mix_Playing(-1); }), 24);  // all sounding at once, none cut off
}

TEST(Clips, MissingOrBrokenClipIsSilentNotAnError) {
  EXPECT_FALSE(sound_play(audio_fixture("no_such_clip.wav")));
  EXPECT_FALSE(sound_play(audio_fixture("make_fixtures.sh")));
  EXPECT_TRUE(sound_play(audio_fixture("ann_mp3.wav")));
}

TEST(Clips, AreDecodedOnceAndKept) {
  testing::TempDir dir;
  std::string copy = dir.file("kept.wav");
  testing::write_file(copy, testing::read_file(audio_fixture("clip.wav")));
  ASSERT_TRUE(sound_play(copy));
  std::filesystem::remove(copy);
  EXPECT_TRUE(sound_play(copy));  // still plays: it was kept
}

TEST(Volume, OneLevelForSongsClipsAndFiles) {
  VolumeControl vol;
  EXPECT_TRUE(vol.volume_open(4104));  // the dummy driver was the one asked for
  vol.volume_set(65535, 65535);
  EXPECT_EQ(vol.volume_read_level(), 65535);
  EXPECT_EQ(music_volume(), MIX_MAX_VOLUME);
  EXPECT_EQ(master_volume(), MIX_MAX_VOLUME);
  vol.volume_set(21626, 21626);  // 33 % of full scale
  EXPECT_EQ(vol.volume_read_level(), 21626);
  EXPECT_EQ(music_volume(), 42);
  EXPECT_EQ(master_volume(), 42);
  vol.volume_set(0, 0);
  EXPECT_EQ(master_volume(), 0);
  vol.volume_set(70000, -5);  // out of range: clamped, the louder wins
  EXPECT_EQ(vol.volume_read_level(), 65535);
}

}  // namespace
}  // namespace hall
