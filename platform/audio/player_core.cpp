/*
 * Runs the player state machine (closed, ready, playing, paused, ended) over a backend's load,
 * start, suspend, resume and halt hooks, and logs each transition to a shared AudioRecorder. Each
 * player registers with the recorder for its lifetime. Before recording an event, the recorder
 * polls every registered player, so a file that ran out is logged as ended ahead of the newer
 * event. Public calls poll first, so they act on a phase that already reflects finished audio.
 */
#include "platform/audio/player_core.h"

#include <algorithm>

#include "platform/text/date_time.h"
#include "platform/text/text.h"

namespace hall {

void AudioRecorder::add(PlayerCore* p) { players_.push_back(p); }

void AudioRecorder::remove(PlayerCore* p) {
  players_.erase(std::remove(players_.begin(), players_.end(), p), players_.end());
}

void AudioRecorder::catch_up() {
  // Guards against a nested catch-up while the loop runs.
  if (catching_up_) return;
  catching_up_ = true;
  for (PlayerCore* p : players_) p->poll();
  catching_up_ = false;
}

void AudioRecorder::record(AudioEvent e) {
  catch_up();
  timeline.record(std::move(e));
}

// Does not catch up: poll uses this to insert an end at a past time.
void AudioRecorder::record_at(int64_t at_ms, AudioEvent e) {
  timeline.record_at(at_ms, std::move(e));
}

std::string display_name(const std::string& path) {
  // Native paths: "/" is the only separator, and a name left in GBK may
  // hold the byte 5C inside a character (誠 is D5 5C). Shown as it reads.
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Bytes that are not valid UTF-8 are taken as GBK and converted.
  if (!is_valid_utf8(base)) base = gbk_to_utf8(base);
  size_t dot = base.find_last_of('.');
  // The dot > 0 test keeps a name like ".wav" whole, and "a.b.mp3" becomes "a.b".
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

PlayerCore::PlayerCore(std::shared_ptr<AudioRecorder> rec, std::string name)
    : rec_(std::move(rec)), name_(std::move(name)) {
  rec_->add(this);
}

PlayerCore::~PlayerCore() { rec_->remove(this); }

void PlayerCore::log(const std::string& action, int64_t value, const std::string& name) {
  AudioEvent e;
  e.source = name_;
  e.action = action;
  e.name = name;
  e.value = value;
  rec_->record(std::move(e));
}

bool PlayerCore::open(const std::string& path) {
  // Any file held before is closed and logged first, so a failed open leaves the player closed.
  close();
  int64_t len = load(path);
  // A length of zero also counts as failure, and unload releases whatever load kept.
  if (len <= 0) {
    unload();
    log("fail", -1, display_name(path));
    return false;
  }
  length_ = len;
  paused_at_ = 0;
  phase_ = Phase::ready;
  log("open", -1, display_name(path));
  return true;
}

void PlayerCore::play(int64_t from_ms) {
  poll();
  if (phase_ == Phase::closed || phase_ == Phase::ended) return;
  // For example, -5 becomes 0, and 9000 in an 8000 ms file becomes 8000, which takes the end case
  // below.
  from_ms = std::clamp<int64_t>(from_ms, 0, length_);
  // Only the exact paused position resumes; any other position restarts output there.
  if (phase_ == Phase::paused && from_ms == paused_at_) {
    resume();
    phase_ = Phase::playing;
    log("resume", from_ms);
    return;
  }
  if (from_ms >= length_) {
    // Played from its very end: nothing is left to hear.
    halt();
    phase_ = Phase::ended;
    log("play", from_ms);
    log("end");
    return;
  }
  // A failed start drops the file, and the player goes to closed with a "fail" entry.
  if (!start(from_ms)) {
    halt();
    unload();
    phase_ = Phase::closed;
    log("fail", from_ms);
    return;
  }
  phase_ = Phase::playing;
  log("play", from_ms);
}

void PlayerCore::pause() {
  poll();
  if (phase_ != Phase::playing) return;
  suspend();
  // Read right after suspend, as the hook requires.
  paused_at_ = std::clamp<int64_t>(audio_position_ms(), 0, length_);
  phase_ = Phase::paused;
  log("pause", paused_at_);
}

void PlayerCore::close() {
  // When already closed, there is nothing to halt and no second "close" entry.
  if (phase_ == Phase::closed) return;
  poll();
  halt();
  unload();
  phase_ = Phase::closed;
  length_ = 0;
  log("close");
}

void PlayerCore::poll() {
  if (phase_ != Phase::playing) return;
  // `at` starts as now; the backend may move it back to when the output really ended, and
  // record_at inserts the entry there.
  int64_t at = time_now().ms;
  if (!reached_end(&at)) return;
  phase_ = Phase::ended;
  AudioEvent e;
  e.source = name_;
  e.action = "end";
  rec_->record_at(at, std::move(e));
}

int PlayerCore::state() {
  poll();
  switch (phase_) {
    case Phase::closed:
      return 0;
    case Phase::playing:
      return 1;
    case Phase::paused:
      return 3;
    case Phase::ready:
    case Phase::ended:
      return 2;
  }
  return 0;
}

int64_t PlayerCore::position_ms() {
  poll();
  switch (phase_) {
    case Phase::closed:
    case Phase::ready:
      return 0;
    case Phase::paused:
      return paused_at_;
    case Phase::ended:
      return length_;
    case Phase::playing:
      // The backend's position is clamped to 0..length.
      return std::clamp<int64_t>(audio_position_ms(), 0, length_);
  }
  return 0;
}

}  // namespace hall
