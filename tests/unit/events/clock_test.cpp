#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <string>
#include <thread>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/events/program_life.h"
#include "platform/events/simulated_clock.h"
#include "platform/events/timer.h"
#include "qt_app.h"

namespace hall {
namespace {

const DateTime kStart = DateTime::from_local(2026, 12, 12, 9, 0, 0);

int64_t since_start() { return time_now().ms - kStart.ms; }

TEST(SimulatedClock, DrivesTimeNowAndRestoresTheRealClock) {
  {
    SimulatedClock clock(kStart);
    EXPECT_EQ(time_now(), kStart);
    wait_ms(1500);
    EXPECT_EQ(since_start(), 1500);
    clock.set_now(DateTime::from_local(2026, 12, 13, 23, 59, 0));
    EXPECT_EQ(hour_of(time_now()), 23);
  }
  EXPECT_LT(std::llabs(time_now().ms - real_time_now().ms), 5000);
}

// A minute of console life: a 1 s timer and a 250 ms timer, one tick that
// pauses 2.6 s inside its handler, one timer stopped and restarted.
TEST(SimulatedClock, RunsASixtySecondTimerScenarioInOrder) {
  SimulatedClock clock(kStart);
  Timer seconds(1000), quarter(250);
  std::vector<int64_t> second_ticks, quarter_ticks;
  seconds.on_tick = [&] {
    second_ticks.push_back(since_start());
    if (second_ticks.size() == 10) wait_ms(2600);  // an announcement
  };
  quarter.on_tick = [&] {
    quarter_ticks.push_back(since_start());
    if (since_start() == 30000) quarter.set_interval(0);
  };
  clock.advance(30000);
  EXPECT_TRUE(seconds.running());
  EXPECT_FALSE(quarter.running());
  quarter.set_interval(250);
  clock.advance(30000);
  EXPECT_EQ(since_start(), 60000);

  // The 10th second pauses until 12.6 s: the ticks due at 10 .. 12.5 s
  // and at 11 and 12 s come once each, right after it, in arrival order.
  ASSERT_GE(second_ticks.size(), 12u);
  EXPECT_EQ(second_ticks[9], 10000);
  EXPECT_EQ(second_ticks[10], 12600);  // the collapsed tick of 11 s and 12 s
  EXPECT_EQ(second_ticks[11], 13000);  // back on its grid
  EXPECT_EQ(second_ticks.back(), 60000);
  EXPECT_EQ(second_ticks.size(), 60u - 2u + 1u);

  auto q10 = std::find(quarter_ticks.begin(), quarter_ticks.end(), 9750);
  ASSERT_NE(q10, quarter_ticks.end());
  EXPECT_EQ(*(q10 + 1), 12600);  // one collapsed tick for 10 .. 12.5 s
  EXPECT_EQ(*(q10 + 2), 12750);
  // Stopped at 30 s, restarted at once: the next tick 250 ms later.
  auto q30 = std::find(quarter_ticks.begin(), quarter_ticks.end(), 30000);
  ASSERT_NE(q30, quarter_ticks.end());
  EXPECT_EQ(*(q30 + 1), 30250);
  EXPECT_EQ(quarter_ticks.back(), 60000);
}

TEST(SimulatedClock, TimersDueTogetherTickInStartOrder) {
  SimulatedClock clock(kStart);
  std::string log;
  Timer b, a;
  a.on_tick = [&] { log += "a"; };
  b.on_tick = [&] { log += "b"; };
  a.set_interval(500);
  b.set_interval(500);
  clock.advance(1000);
  EXPECT_EQ(log, "abab");
}

TEST(Timer, ATickQueuedBehindAHandlerIsDroppedWhenTheTimerStops) {
  SimulatedClock clock(kStart);
  int ticks = 0;
  auto timer = std::make_unique<Timer>(100);
  timer->on_tick = [&] { ++ticks; };
  Timer other(100);  // created second: ticks after `timer` at 100 ms
  int other_ticks = 0;
  deliver([&] {
    wait_ms(150);  // `timer` ticks meanwhile and waits
    timer->set_interval(0);
  });
  EXPECT_EQ(ticks, 0);
  deliver([&] { wait_ms(150); timer.reset(); });  // queued tick of a destroyed timer
  other.on_tick = [&] { ++other_ticks; };
  clock.advance(100);
  EXPECT_EQ(ticks, 0);
  EXPECT_GT(other_ticks, 0);
}

TEST(Timer, AHandlerMayDestroyItsOwnTimer) {
  SimulatedClock clock(kStart);
  auto timer = std::make_unique<Timer>(100);
  int ticks = 0;
  timer->on_tick = [&] {
    ++ticks;
    timer.reset();
  };
  clock.advance(1000);
  EXPECT_EQ(ticks, 1);
}

TEST(RealClock, TicksDuringAWaitComeOnceAfterTheHandler) {
  test_app();
  Timer fast(10);
  std::string log;
  fast.on_tick = [&] { log += "t"; };
  deliver([&] {
    log += "(";
    wait_ms(120);  // about ten ticks are due meanwhile
    log += ")";
    fast.set_interval(1000);  // keep later ticks out of the picture
  });
  EXPECT_EQ(log, "()");  // the tick was dropped: restarted before it ran
  Timer slow(20);
  slow.on_tick = [&] { log += "s"; };
  deliver([&] {
    wait_ms(120);
    log += "|";
  });
  QElapsedTimer t;
  t.start();
  while (log.find('s') == std::string::npos && t.elapsed() < 2000) wait_ms(5);
  EXPECT_EQ(log, "()|s");  // one tick for the many missed
}

TEST(Timer, AWorkerStopsATimerThroughTheUiThread) {
  test_app();
  Timer progress(50);
  std::thread worker([&] { progress.set_interval(0); });
  worker.join();
  QElapsedTimer t;
  t.start();
  while (progress.running() && t.elapsed() < 2000) QCoreApplication::processEvents();
  EXPECT_FALSE(progress.running());
}

}  // namespace
}  // namespace hall
