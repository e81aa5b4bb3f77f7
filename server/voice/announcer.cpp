#include "server/voice/announcer.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/events/clock.h"
#include "platform/events/dispatch.h"
#include "platform/events/program_life.h"

namespace hall {

Announcer::Announcer() {
  timer_.on_tick = [this] {
    timer_.set_interval(0);
    run();
  };
}

bool Announcer::queue(const std::string& key, Timeline timeline, WorthSaying worth) {
  drop_stale();
  const int64_t now = current_clock().elapsed_ms();
  if (!key.empty()) {
    auto same = std::find_if(waiting_.begin(), waiting_.end(),
                             [&](const Pending& p) { return p.key == key; });
    if (same != waiting_.end()) {
      // Still wanted: the one waiting stands for this request too.
      same->asked_at_ms = now;
      return false;
    }
  }
  waiting_.push_back(Pending{key, std::move(timeline), now, std::move(worth)});
  // Sounding: the timer goes on to it. Inside run(): its loop does.
  if (!sounding_ && !running_) run();
  return true;
}

void Announcer::queue(Timeline timeline) { queue(std::string(), std::move(timeline)); }

void Announcer::end_current() { cut_ = true; }

// What was not begun in time is no longer worth saying; the rest keeps its
// order.
void Announcer::drop_stale() {
  const int64_t now = current_clock().elapsed_ms();
  auto first = std::remove_if(waiting_.begin(), waiting_.end(), [now](const Pending& p) {
    if (p.worth.within_ms <= 0 || now - p.asked_at_ms <= p.worth.within_ms) return false;
    std::fprintf(stderr, "hallserver: 未能播报 (已等 %lld 秒): %s\n",
                 static_cast<long long>((now - p.asked_at_ms) / 1000), p.worth.what.c_str());
    return true;
  });
  if (first == waiting_.end()) return;
  waiting_.erase(first, waiting_.end());
  std::fflush(stderr);
}

// Runs steps until one has a wait, or nothing is left.
void Announcer::run() {
  if (running_) return;
  running_ = true;
  for (;;) {
    if (cut_ || next_step_ >= current_.size()) {
      cut_ = false;
      current_.clear();
      next_step_ = 0;
      drop_stale();
      sounding_ = !waiting_.empty();
      if (!sounding_) break;
      current_ = std::move(waiting_.front().steps);
      waiting_.pop_front();
      continue;
    }
    AnnouncementStep step = current_[next_step_++];
    try {
      if (step.act) step.act();
    } catch (const ProgramExit&) {
      running_ = false;
      throw;
    } catch (...) {
      // One failed step does not silence the hall: the timeline goes on.
      report_handler_failure(std::current_exception());
    }
    if (!cut_ && step.wait_ms > 0) {
      timer_.set_interval(step.wait_ms);
      next_step_at_ = current_clock().elapsed_ms() + step.wait_ms;
      break;
    }
  }
  running_ = false;
}

}  // namespace hall
