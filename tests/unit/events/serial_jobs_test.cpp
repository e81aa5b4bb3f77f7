// SerialJobs: one file's work off the user-interface thread, in the order
// it was asked for.
#include "platform/events/serial_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace hall {
namespace {

TEST(SerialJobs, RunOneAfterAnotherInTheOrderAddedOffThisThread) {
  SerialJobs jobs;
  std::mutex m;
  std::condition_variable done;
  std::vector<int> order;
  bool on_caller = false;
  const auto caller = std::this_thread::get_id();
  for (int i = 1; i <= 3; ++i) {
    jobs.add([&, i] {
      // The first job is the slowest: the later ones still wait for it.
      if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::lock_guard<std::mutex> lock(m);
      on_caller = on_caller || std::this_thread::get_id() == caller;
      order.push_back(i);
      done.notify_all();
    });
  }
  std::unique_lock<std::mutex> lock(m);
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(on_caller);
}

// A program that ends just after a save was asked for waits for it.
TEST(SerialJobs, SettlingWaitsForTheJobsStillToRun) {
  SerialJobs jobs;
  std::atomic<int> done{0};
  for (int i = 0; i < 3; ++i)
    jobs.add([&done] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ++done;
    });
  settle_serial_jobs(30000);
  EXPECT_EQ(done.load(), 3);
}

}  // namespace
}  // namespace hall
