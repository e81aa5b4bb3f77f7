#include "platform/events/serial_jobs.h"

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
  bool started = thread_start([q = queue_] {
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard<std::mutex> lock(q->m);
        if (q->jobs.empty()) {
          q->running = false;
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
  for (const auto& j : jobs) run_one(j);
}

}  // namespace hall
