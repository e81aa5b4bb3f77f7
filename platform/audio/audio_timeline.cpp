/*
 * Keeps a mutex-guarded list of AudioEvent entries in time order, with times counted from an
 * origin set at construction and at each restart. record stamps an event with the current time and
 * record_at with a given absolute time. Both turn that time into ms since the origin and drop the
 * event while disabled. entries returns a copy taken under the lock, and text formats that copy.
 */
#include "platform/audio/audio_timeline.h"

#include <algorithm>

#include "platform/text/date_time.h"

namespace hall {

std::string AudioEvent::to_string(bool with_time, bool with_values) const {
  std::string s;
  if (with_time) s = "t=" + std::to_string(t_ms) + " ";
  s += source;
  if (!action.empty()) s += " " + action;
  if (!name.empty()) s += " " + name;
  // A negative value or value2 means unset and is left out; value2 prints only after value, as in
  // "volume 100/200".
  if (with_values && value >= 0) {
    s += " " + std::to_string(value);
    if (value2 >= 0) s += "/" + std::to_string(value2);
  }
  return s;
}

AudioTimeline::AudioTimeline() : origin_(time_now().ms) {}

void AudioTimeline::restart() {
  std::lock_guard<std::mutex> l(mu_);
  entries_.clear();
  origin_ = time_now().ms;
}

void AudioTimeline::set_enabled(bool on) {
  std::lock_guard<std::mutex> l(mu_);
  enabled_ = on;
}

bool AudioTimeline::enabled() const {
  std::lock_guard<std::mutex> l(mu_);
  return enabled_;
}

void AudioTimeline::record(AudioEvent e) { record_at(time_now().ms, std::move(e)); }

void AudioTimeline::record_at(int64_t at_ms, AudioEvent e) {
  std::lock_guard<std::mutex> l(mu_);
  if (!enabled_) return;
  // Times before the origin come out negative.
  e.t_ms = at_ms - origin_;
  // Later entries with the same time stay after the earlier ones.
  auto pos = std::upper_bound(entries_.begin(), entries_.end(), e.t_ms,
                              [](int64_t t, const AudioEvent& x) { return t < x.t_ms; });
  entries_.insert(pos, std::move(e));
}

std::vector<AudioEvent> AudioTimeline::entries() const {
  std::lock_guard<std::mutex> l(mu_);
  return entries_;
}

std::string AudioTimeline::text(bool with_time, bool with_values) const {
  std::string out;
  // Formats a snapshot, so the lock is not held while the string is built.
  for (const AudioEvent& e : entries()) out += e.to_string(with_time, with_values) + "\n";
  return out;
}

int64_t AudioTimeline::origin_ms() const {
  std::lock_guard<std::mutex> l(mu_);
  return origin_;
}

}  // namespace hall
