#pragma once
// A window timer: ticks every `interval` ms while the interval is above 0.
// Each tick is delivered through `deliver`, so it never interrupts another
// handler; ticks missed while a handler held the thread come as one tick.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace hall {

class ClockTimer;

class Timer {
 public:
  Timer();
  explicit Timer(int interval_ms);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // 0 (or less) stops the timer; any other value (re)starts the countdown.
  // A tick queued behind a running handler is dropped when the timer is
  // stopped or restarted before it runs. From a worker thread the change is
  // posted to the user-interface thread (and dropped if the timer is gone).
  void set_interval(int interval_ms);
  int interval() const { return interval_; }
  bool running() const { return interval_ > 0; }

  std::function<void()> on_tick;

 private:
  void clock_fired();

  struct Alive {
    Timer* timer;
  };
  std::atomic<int> interval_{0};
  uint64_t run_ = 0;  // counts every start and stop
  bool tick_queued_ = false;
  uint64_t clock_generation_ = 0;
  std::unique_ptr<ClockTimer> engine_;
  std::shared_ptr<Alive> alive_;
};

}  // namespace hall
