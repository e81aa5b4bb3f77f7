#include "platform/events/simulated_clock.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/events/dispatch.h"

namespace hall {

namespace {
class SimTimer;
}

struct SimulatedClock::State {
  std::atomic<int64_t> elapsed{0};   // virtual ms since the clock was made
  std::atomic<int64_t> wall_base{0};  // DateTime ms at elapsed 0
  uint64_t next_seq = 0;
  std::vector<SimTimer*> timers;
};

namespace {

class SimTimer : public ClockTimer {
 public:
  SimTimer(std::weak_ptr<SimulatedClock::State> state, std::function<void()> fire)
      : state_(std::move(state)), fire_(std::move(fire)) {
    if (auto s = state_.lock()) s->timers.push_back(this);
  }
  ~SimTimer() override {
    if (auto s = state_.lock()) s->timers.erase(std::find(s->timers.begin(), s->timers.end(), this));
  }
  void start(int interval_ms) override {
    auto s = state_.lock();
    if (!s || interval_ms <= 0) {
      running = false;
      return;
    }
    running = true;
    interval = interval_ms;
    next_due = s->elapsed.load() + interval_ms;
    seq = s->next_seq++;
  }
  void stop() override { running = false; }
  void fire() { fire_(); }

  bool running = false;
  int64_t interval = 0;
  int64_t next_due = 0;
  uint64_t seq = 0;  // start order settles ties between timers due together

 private:
  std::weak_ptr<SimulatedClock::State> state_;
  std::function<void()> fire_;
};

SimTimer* earliest_due(SimulatedClock::State& s, int64_t until) {
  SimTimer* best = nullptr;
  for (SimTimer* t : s.timers) {
    if (!t->running || t->next_due > until) continue;
    if (!best || t->next_due < best->next_due || (t->next_due == best->next_due && t->seq < best->seq))
      best = t;
  }
  return best;
}

}  // namespace

SimulatedClock::SimulatedClock(DateTime start) : state_(std::make_shared<State>()) {
  state_->wall_base = start.ms;
  std::weak_ptr<State> weak = state_;
  set_time_source([weak] {
    auto s = weak.lock();
    return s ? DateTime{s->wall_base.load() + s->elapsed.load()} : real_time_now();
  });
  install_clock(this);
}

SimulatedClock::~SimulatedClock() {
  if (&current_clock() == this) {
    install_clock(nullptr);
    set_time_source({});
  }
}

void SimulatedClock::advance(int64_t ms) {
  State& s = *state_;
  const int64_t target = s.elapsed.load() + std::max<int64_t>(ms, 0);
  // A tick's handler may wait and so advance time itself (re-entering
  // here); each round therefore looks afresh for the next timer due.
  while (SimTimer* t = earliest_due(s, target)) {
    s.elapsed = std::max(s.elapsed.load(), t->next_due);
    // Ticks missed while a handler waited past them collapse into one.
    while (t->next_due <= s.elapsed.load()) t->next_due += t->interval;
    t->fire();  // may stop, restart or destroy any timer, this one included
  }
  s.elapsed = std::max(s.elapsed.load(), target);
}

void SimulatedClock::set_now(DateTime t) { state_->wall_base = t.ms - state_->elapsed.load(); }

DateTime SimulatedClock::now() const { return DateTime{state_->wall_base.load() + state_->elapsed.load()}; }

int64_t SimulatedClock::elapsed_ms() const { return state_->elapsed.load(); }

void SimulatedClock::wait_ms(int ms) {
  if (on_ui_thread()) advance(ms);
}

std::unique_ptr<ClockTimer> SimulatedClock::make_timer(std::function<void()> fire) {
  return std::make_unique<SimTimer>(state_, std::move(fire));
}

}  // namespace hall
