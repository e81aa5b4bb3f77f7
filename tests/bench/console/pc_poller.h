#pragma once
// A café PC asking the hall over and over from its own thread and its own
// socket, outside the console's event loop: each request is sent once the
// last one was answered and a short pause has passed, and every ask is
// kept with when it was sent and answered.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace console_bench {

double now_s();  // a steady clock, seconds

struct Ask {
  double sent = 0;
  double answered = -1;  // < 0 while unanswered
};

// The asks that overlap [from, to]: how many were answered in it and the
// longest wait among them (an ask still open counts until `now`).
struct Waits {
  int answered = 0;
  double worst_s = 0;
  double worst_sent = 0;  // when the longest wait began
};

class PcPoller {
 public:
  // `request` and `reply_tag` are GBK bytes; `pause_s` between asks.
  PcPoller(int port, std::string request, std::string reply_tag, double pause_s);
  ~PcPoller();
  PcPoller(const PcPoller&) = delete;
  PcPoller& operator=(const PcPoller&) = delete;

  void start();
  // True once the first answer came.
  bool answering() const { return answered_ > 0; }
  Waits waits_between(double from, double to) const;

 private:
  void run();

  int port_;
  std::string request_, reply_tag_;
  double pause_s_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  mutable std::mutex m_;
  std::vector<Ask> asks_;
  std::thread thread_;
};

}  // namespace console_bench
