#pragma once
// One clock for the whole program: the real one (Qt event loop and timers)
// or a simulated one in tests (see simulated_clock.h). Timers and `wait_ms`
// go through the clock that is current when they start.
#include <cstdint>
#include <functional>
#include <memory>

namespace hall {

// One repeating timer as a clock keeps it. `fire` is called on the
// user-interface thread each time the interval has passed.
class ClockTimer {
 public:
  virtual ~ClockTimer() = default;
  virtual void start(int interval_ms) = 0;  // restarts the countdown
  virtual void stop() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since some start point.
  virtual int64_t elapsed_ms() const = 0;
  // Pauses the calling routine; windows keep painting, no handler starts.
  virtual void wait_ms(int ms) = 0;
  virtual std::unique_ptr<ClockTimer> make_timer(std::function<void()> fire) = 0;
};

// The current clock; the real one unless a test installed another.
Clock& current_clock();
// nullptr restores the real clock. Changes with every install, so a timer
// can tell that the clock it started on is no longer the current one.
void install_clock(Clock* clock);
uint64_t clock_generation();

}  // namespace hall
