#include "server/voice/announcer.h"

#include <algorithm>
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

bool Announcer::queue(const std::string& key, Timeline timeline) {
  if (!key.empty() && waiting(key)) return false;
  waiting_.push_back(Pending{key, std::move(timeline)});
  // Sounding: the timer goes on to it. Inside run(): its loop does.
  if (!sounding_ && !running_) run();
  return true;
}

void Announcer::end_current() { cut_ = true; }

bool Announcer::waiting(const std::string& key) const {
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [&](const Pending& p) { return p.key == key; });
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
