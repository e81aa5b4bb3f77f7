#pragma once
// A log of what the audio output did and when: every player open, start,
// pause, resume, end and close, every clip start and every volume change.
// Tests compare whole announcements against it; read it as text:
//   t=0 volume 21626
//   t=0 song pause 1200
//   t=0 clip 工作人员请注意
//   t=400 clip k
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace hall {

struct AudioEvent {
  int64_t t_ms = 0;    // since the timeline's origin
  std::string source;  // "clip", "volume", or a player's name ("song", "file")
  std::string action;  // player: open, fail, play, pause, resume, end, close; clip: "" or "missing"
  std::string name;    // clip or file name without folder and extension (UTF-8)
  int64_t value = -1;  // position in ms (play, pause, resume) or level (volume)
  int64_t value2 = -1;  // right level when it differs from the left

  // "t=400 clip 工作人员请注意"; without the time when `with_time` is false,
  // without positions too when `with_values` is false (orders only).
  std::string to_string(bool with_time = true, bool with_values = true) const;
  friend bool operator==(const AudioEvent&, const AudioEvent&) = default;
};

class AudioTimeline {
 public:
  AudioTimeline();
  // Forgets the entries and starts counting from now (hall::time_now()).
  void restart();
  void set_enabled(bool on);
  bool enabled() const;

  // Appends at the current time, or inserts at an earlier time `at_ms`
  // (absolute, hall::time_now() scale) keeping the entries in time order.
  void record(AudioEvent e);
  void record_at(int64_t at_ms, AudioEvent e);

  std::vector<AudioEvent> entries() const;
  // One entry per line, see AudioEvent::to_string.
  std::string text(bool with_time = true, bool with_values = true) const;
  int64_t origin_ms() const;

 private:
  mutable std::mutex mu_;
  bool enabled_ = true;
  int64_t origin_ = 0;
  std::vector<AudioEvent> entries_;
};

}  // namespace hall
