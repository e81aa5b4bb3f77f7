#pragma once
// A simulated audio output for tests. Players and clips run in virtual time
// (hall::time_now(), which the simulated clock drives), nothing is heard,
// and every open, start, pause, resume, end, close, clip and volume change is
// in timeline() with its virtual time, so a test can assert a whole
// announcement: which clips, in which order, the waits between them, the song
// paused and resumed at its position, and the levels.
//
// Lengths come from the real files, or from set_length for files a test
// does not want to provide.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace hall {

class SimAudioBackend : public AudioBackend {
 public:
  SimAudioBackend();
  ~SimAudioBackend() override;

  // A length for a file, named by its path, its file name or its name
  // without extension; the file then need not exist.
  void set_length(const std::string& name, int64_t ms);
  // What volume_open reports (true by default).
  void set_output_ok(bool ok);
  // Clips whose sound has not ended yet.
  int clips_sounding();

  std::unique_ptr<PlayerEngine> make_player(PlayerKind kind, const std::string& name) override;
  bool play_clip(const std::string& path) override;
  bool output_open() override;
  int level() override;
  void set_level(int left, int right) override;

  // Length in ms the simulation uses for a file; < 0 when it cannot play.
  int64_t length_of(const std::string& path);

 private:
  std::map<std::string, int64_t> given_;
  std::map<std::string, int64_t> probed_;  // by path, files read once
  std::map<int64_t, int> clip_ends_;       // end time -> count
  bool output_ok_ = true;
  int level_ = 65535;
};

// Makes a fresh simulated backend the one in use and returns it. Make the
// players after this call (they keep the backend they were made with).
std::shared_ptr<SimAudioBackend> use_sim_audio();

}  // namespace hall
