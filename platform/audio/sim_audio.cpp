/*
 * Simulates audio output in virtual time: SimAudioBackend hands out SimPlayer objects that derive
 * position and end from time_now() and a file length, and it tracks clips only as their end times.
 * Lengths come first from set_length entries, then from a cache of probed lengths, then from
 * audio_probe reading the file. Clip plays and level changes are recorded as AudioEvents through
 * the backend's recorder.
 */
#include "platform/audio/sim_audio.h"

#include <algorithm>

#include "platform/audio/audio_probe.h"
#include "platform/audio/player_core.h"
#include "platform/text/date_time.h"
#include "platform/text/text.h"

namespace hall {
namespace {

// A player that only does arithmetic on virtual time.
class SimPlayer : public PlayerCore {
 public:
  // keep_ holds a shared reference obtained through weak_from_this, so the backend stays alive
  // while the player does; backend_ is the plain pointer used for length_of.
  SimPlayer(std::shared_ptr<AudioRecorder> rec, std::string name, SimAudioBackend* backend)
      : PlayerCore(std::move(rec), std::move(name)),
        keep_(backend->weak_from_this().lock()),
        backend_(backend) {}
  ~SimPlayer() override { close(); }

 protected:
  int64_t load(const std::string& path) override { return length_ = backend_->length_of(path); }
  void unload() override {}
  bool start(int64_t from_ms) override {
    from_ = from_ms;
    started_ = time_now().ms;
    return true;
  }
  // Folds the time played so far into from_, so the position is fixed at the moment of suspending.
  void suspend() override {
    from_ = audio_position_ms();
    started_ = time_now().ms;
  }
  // Restarting the clock drops the paused interval: suspended 4000 ms in and resumed 3000 ms
  // later, the position goes on from 4000.
  void resume() override { started_ = time_now().ms; }
  void halt() override {}
  // The end is started_ plus the remaining length: length 180000 started from 60000 at virtual
  // time 1000 ends at 121000, which goes out through at_ms once time_now reaches it.
  bool reached_end(int64_t* at_ms) override {
    int64_t end = started_ + (length_ - from_);
    if (time_now().ms < end) return false;
    *at_ms = end;
    return true;
  }
  int64_t audio_position_ms() override { return from_ + (time_now().ms - started_); }

 private:
  std::shared_ptr<AudioBackend> keep_;  // the backend lives as long as its players
  SimAudioBackend* backend_;
  int64_t length_ = 0;
  int64_t from_ = 0;
  int64_t started_ = 0;
};

}  // namespace

SimAudioBackend::SimAudioBackend() = default;
SimAudioBackend::~SimAudioBackend() = default;

void SimAudioBackend::set_length(const std::string& name, int64_t ms) { given_[name] = ms; }
void SimAudioBackend::set_output_ok(bool ok) { output_ok_ = ok; }

int64_t SimAudioBackend::length_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!is_valid_utf8(file)) file = gbk_to_utf8(file);  // a name left in GBK, as it reads
  // Lookup order is the full path, then the file name, then display_name(path); only then the
  // probe cache and the file itself.
  for (const std::string& key : {path, file, display_name(path)}) {
    auto it = given_.find(key);
    if (it != given_.end()) return it->second;
  }
  auto it = probed_.find(path);
  if (it != probed_.end()) return it->second;
  int64_t ms = audio_probe::file_length_ms(path);
  // Only playable files are remembered: a test may still write the others.
  if (ms > 0) probed_[path] = ms;
  return ms;
}

std::unique_ptr<PlayerEngine> SimAudioBackend::make_player(PlayerKind, const std::string& name) {
  return std::make_unique<SimPlayer>(recorder_, name, this);
}

bool SimAudioBackend::play_clip(const std::string& path) {
  int64_t len = length_of(path);
  AudioEvent e;
  e.source = "clip";
  e.name = display_name(path);
  if (len <= 0) e.action = "missing";
  recorder_->record(std::move(e));
  if (len <= 0) return false;
  // Clips are counted per end time, so two clips ending in the same millisecond share one key with
  // count 2.
  clip_ends_[time_now().ms + len]++;
  return true;
}

int SimAudioBackend::clips_sounding() {
  int64_t now = time_now().ms;
  // upper_bound drops every entry ending at or before now, so a clip ending exactly now no longer
  // counts as sounding.
  clip_ends_.erase(clip_ends_.begin(), clip_ends_.upper_bound(now));
  int n = 0;
  for (auto& [end, count] : clip_ends_) n += count;
  return n;
}

bool SimAudioBackend::output_open() { return output_ok_; }
int SimAudioBackend::level() { return level_; }

void SimAudioBackend::set_level(int left, int right) {
  // Each side is clamped to 0..65535 and the louder one is stored: (70000, 30000) stores 65535 and
  // records value 65535 with value2 30000.
  left = std::clamp(left, 0, 65535);
  right = std::clamp(right, 0, 65535);
  level_ = std::max(left, right);
  AudioEvent e;
  e.source = "volume";
  e.value = left;
  if (right != left) e.value2 = right;
  recorder_->record(std::move(e));
}

std::shared_ptr<SimAudioBackend> use_sim_audio() {
  auto b = std::make_shared<SimAudioBackend>();
  set_audio_backend(b);
  return b;
}

}  // namespace hall
