#include "platform/events/serial_jobs.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/events/dispatch.h"
#include "platform/events/thread_start.h"

namespace hall {

struct SerialJobs::Queue {
  std::mutex m;
  std::deque<std::function<void()>> jobs;
  bool running = false;  // a thread is taking jobs
};

namespace {

// How many queues have a thread taking their jobs, for settle_serial_jobs.
// Never destroyed: a thread may end while the program ends.
struct Running {
  std::mutex m;
  std::condition_variable none;
  int queues = 0;
};
Running& running = *new Running;

void count_running(int change) {
  std::lock_guard<std::mutex> lock(running.m);
  running.queues += change;
  if (running.queues == 0) running.none.notify_all();
}

void run_one(const std::function<void()>& job) {
  try {
    job();
  } catch (...) {
    report_handler_failure(std::current_exception());
  }
}

}  // namespace

SerialJobs::SerialJobs() : queue_(std::make_shared<Queue>()) {}

void SerialJobs::add(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(queue_->m);
    queue_->jobs.push_back(std::move(job));
    if (queue_->running) return;
    queue_->running = true;
  }
  count_running(+1);
  bool started = thread_start([q = queue_] {
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard<std::mutex> lock(q->m);
        if (q->jobs.empty()) {
          q->running = false;
          count_running(-1);
          return;
        }
        next = std::move(q->jobs.front());
        q->jobs.pop_front();
      }
      run_one(next);
    }
  });
  if (started) return;
  // No thread: what waits runs on this one, in order.
  std::deque<std::function<void()>> jobs;
  {
    std::lock_guard<std::mutex> lock(queue_->m);
    jobs.swap(queue_->jobs);
    queue_->running = false;
  }
  count_running(-1);
  for (const auto& j : jobs) run_one(j);
}

void settle_serial_jobs(int max_ms) {
  std::unique_lock<std::mutex> lock(running.m);
  running.none.wait_for(lock, std::chrono::milliseconds(max_ms), [] { return running.queues == 0; });
}

}  // namespace hall
