// The real clock: Qt's event loop and timers on the user-interface thread.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/events/clock.h"
#include "platform/events/dispatch.h"

namespace hall {
namespace {

class RealTimer : public ClockTimer {
 public:
  explicit RealTimer(std::function<void()> fire) : fire_(std::move(fire)) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire_(); });
  }
  void start(int interval_ms) override { timer_.start(interval_ms); }
  void stop() override { timer_.stop(); }

 private:
  std::function<void()> fire_;
  QTimer timer_;
};

class RealClock : public Clock {
 public:
  RealClock() { started_.start(); }
  int64_t elapsed_ms() const override { return started_.elapsed(); }

  void wait_ms(int ms) override {
    if (ms <= 0) return;
    if (!on_ui_thread() || QCoreApplication::instance() == nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    // A nested loop keeps windows painting and sockets reading; handlers
    // that arrive meanwhile are queued by `deliver` while this one runs.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }

  std::unique_ptr<ClockTimer> make_timer(std::function<void()> fire) override {
    return std::make_unique<RealTimer>(std::move(fire));
  }

 private:
  QElapsedTimer started_;
};

std::atomic<Clock*> installed{nullptr};
std::atomic<uint64_t> generation{1};

}  // namespace

Clock& current_clock() {
  static RealClock real;
  Clock* c = installed.load();
  return c ? *c : real;
}

void install_clock(Clock* clock) {
  installed.store(clock);
  ++generation;
}

uint64_t clock_generation() { return generation.load(); }

}  // namespace hall
