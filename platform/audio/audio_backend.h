#pragma once
// The audio output behind MediaPlayer, sound_play and VolumeControl. One
// backend is in use per process: the SDL one (real sound, or SDL's dummy
// driver) unless a test chose the simulated one (sim_audio.h) before making
// its players. Players keep the backend they were made with.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_timeline.h"

namespace hall {

enum class PlayerKind {
  song,          // streamed (long MP3 files)
  announcement,  // decoded whole (WAV in any coding), on a channel of its own
};

// The audio side of one MediaPlayer; see media_player.h for the behaviour.
class PlayerEngine {
 public:
  virtual ~PlayerEngine() = default;
  virtual bool open(const std::string& path) = 0;
  virtual void play(int64_t from_ms) = 0;
  virtual void pause() = 0;
  virtual void close() = 0;
  virtual int state() = 0;
  virtual int64_t position_ms() = 0;
  virtual int64_t length_ms() = 0;
};

class AudioRecorder;

class AudioBackend : public std::enable_shared_from_this<AudioBackend> {
 public:
  AudioBackend();
  virtual ~AudioBackend();
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;

  // `name` is the player's name in the timeline ("song", "file").
  virtual std::unique_ptr<PlayerEngine> make_player(PlayerKind kind, const std::string& name) = 0;
  // Starts a clip and returns at once; false when it cannot be played.
  virtual bool play_clip(const std::string& path) = 0;
  // True when the wanted output device is open (false: running on a
  // stand-in that plays nothing audible).
  virtual bool output_open() = 0;
  virtual int level() = 0;                          // 0..65535
  virtual void set_level(int left, int right) = 0;  // 0..65535 each

  // What was played and when; files that have ended are noticed first.
  AudioTimeline& timeline();

 protected:
  std::shared_ptr<AudioRecorder> recorder_;
};

// The backend in use; the SDL one is made on first use when none was chosen.
std::shared_ptr<AudioBackend> audio_backend();
// Chooses the backend for players and clips made from now on (null: SDL).
void set_audio_backend(std::shared_ptr<AudioBackend> backend);
std::shared_ptr<AudioBackend> make_sdl_audio_backend();

}  // namespace hall
