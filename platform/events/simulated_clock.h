#pragma once
// Virtual time for tests. While a SimulatedClock lives it is the program's
// clock and the source of `time_now()`: `wait_ms` and `advance` move virtual
// time at once, and every timer due on the way ticks in order, at its due
// time, through `deliver` (so ticks that fall inside a handler's wait are
// delivered after it, once per timer, as on the real clock). A 60-second
// scenario runs in milliseconds.
#include <cstdint>
#include <memory>

#include "platform/events/clock.h"
#include "platform/text/date_time.h"

namespace hall {

class SimulatedClock : public Clock {
 public:
  // Starts at local 2026-12-12 12:00:00 unless told otherwise.
  explicit SimulatedClock(DateTime start = DateTime::from_local(2026, 12, 12, 12, 0, 0));
  ~SimulatedClock() override;  // the real clock and time come back
  SimulatedClock(const SimulatedClock&) = delete;
  SimulatedClock& operator=(const SimulatedClock&) = delete;

  // Moves virtual time forward by `ms`, ticking every timer due on the way.
  void advance(int64_t ms);
  // Sets the date-time that `time_now` reads without ticking any timer
  // (to jump to a given hour or day).
  void set_now(DateTime t);
  DateTime now() const;

  int64_t elapsed_ms() const override;
  // On the user-interface thread: `advance(ms)`. Elsewhere returns at once.
  void wait_ms(int ms) override;
  std::unique_ptr<ClockTimer> make_timer(std::function<void()> fire) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace hall
