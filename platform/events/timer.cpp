#include "platform/events/timer.h"

#include "platform/events/clock.h"
#include "platform/events/dispatch.h"

namespace hall {

Timer::Timer() : alive_(std::make_shared<Alive>(Alive{this})) {}

Timer::Timer(int interval_ms) : Timer() { set_interval(interval_ms); }

Timer::~Timer() {
  alive_->timer = nullptr;  // a tick still queued finds no timer
}

void Timer::set_interval(int interval_ms) {
  if (!on_ui_thread()) {
    post_to_ui_thread([alive = alive_, interval_ms] {
      if (alive->timer) alive->timer->set_interval(interval_ms);
    });
    return;
  }
  ++run_;
  tick_queued_ = false;
  interval_ = interval_ms > 0 ? interval_ms : 0;
  // A timer starts on the clock that is current now (tests install theirs).
  if (!engine_ || clock_generation_ != clock_generation()) {
    if (engine_) engine_->stop();
    engine_ = current_clock().make_timer([this] { clock_fired(); });
    clock_generation_ = clock_generation();
  }
  if (interval_ > 0)
    engine_->start(interval_ms);
  else
    engine_->stop();
}

void Timer::clock_fired() {
  if (tick_queued_) return;  // one tick waits already: missed ticks collapse
  tick_queued_ = true;
  deliver([alive = alive_, run = run_] {
    Timer* t = alive->timer;
    if (!t || t->run_ != run) return;  // destroyed, stopped or restarted
    t->tick_queued_ = false;
    auto handler = t->on_tick;  // the handler may destroy its own timer
    if (handler) handler();
  });
}

}  // namespace hall
