#pragma once
// The player state machine shared by the SDL and the simulated backends, so
// that both report the same states and log the same events. A backend only
// supplies the audio side (load, start, pause, ...).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace hall {

class PlayerCore;

// The timeline plus the live players, so that a file that ended is logged
// (at its end time when known) before anything that happens later.
class AudioRecorder {
 public:
  AudioTimeline timeline;
  void add(PlayerCore* p);
  void remove(PlayerCore* p);
  void catch_up();  // lets every player notice its end
  void record(AudioEvent e);
  void record_at(int64_t at_ms, AudioEvent e);

 private:
  std::vector<PlayerCore*> players_;
  bool catching_up_ = false;
};

// File name without folder and extension, for the timeline.
std::string display_name(const std::string& path);

class PlayerCore : public PlayerEngine {
 public:
  PlayerCore(std::shared_ptr<AudioRecorder> rec, std::string name);
  ~PlayerCore() override;

  bool open(const std::string& path) final;
  void play(int64_t from_ms) final;
  void pause() final;
  void close() final;
  int state() final;
  int64_t position_ms() final;
  int64_t length_ms() final { return phase_ == Phase::closed ? 0 : length_; }

  // Moves to "ended" when the audio has run out; logs it.
  void poll();

 protected:
  // The file's length in ms, or < 0 when it cannot be played.
  virtual int64_t load(const std::string& path) = 0;
  virtual void unload() = 0;
  // Starts output at `from_ms` (0 <= from_ms < length), replacing any.
  virtual bool start(int64_t from_ms) = 0;
  virtual void suspend() = 0;
  virtual void resume() = 0;
  virtual void halt() = 0;
  // True once the output has run to the end; `at_ms` (absolute time) gets
  // the moment when the backend knows it, else it stays as given (now).
  virtual bool reached_end(int64_t* at_ms) = 0;
  // While playing, and right after suspend(): where the output is.
  virtual int64_t audio_position_ms() = 0;

 private:
  enum class Phase { closed, ready, playing, paused, ended };
  void log(const std::string& action, int64_t value = -1, const std::string& name = {});

  std::shared_ptr<AudioRecorder> rec_;
  std::string name_;
  Phase phase_ = Phase::closed;
  int64_t length_ = 0;
  int64_t paused_at_ = 0;
};

}  // namespace hall
