#pragma once
// A media player control: one file at a time, played, paused, sought and
// closed by the program. States as the program tests them:
//   0 nothing open (also after media_close and after a file that cannot play)
//   1 playing
//   2 stopped: the file has ended (until closed), or is open and not yet played
//   3 paused
// media_play on a player with no file or with an ended file does nothing;
// media_open on a player that holds a file replaces it.
// Paths are native UTF-8 paths on disk (see native_path in platform/files).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace hall {

enum MediaState : int {
  kMediaClosed = 0,
  kMediaPlaying = 1,
  kMediaStopped = 2,
  kMediaPaused = 3,
};

class MediaPlayer {
 public:
  // The name shows in the audio timeline; empty gives "song" or "file".
  explicit MediaPlayer(PlayerKind kind = PlayerKind::song, std::string name = {});
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  // False (and state 0) when the file is missing or holds no playable audio.
  bool media_open(const std::string& path);
  // Plays from a position in ms; also resumes a paused file and seeks a
  // playing one.
  void media_play(int64_t from_ms);
  void media_pause();  // only while playing
  void media_close();
  int media_state();
  int64_t media_position();  // ms; 0 with nothing open, the length once ended
  int media_length();        // whole seconds, the fraction dropped
  int64_t media_length_ms();

 private:
  std::unique_ptr<PlayerEngine> engine_;
};

}  // namespace hall
