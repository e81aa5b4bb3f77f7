#pragma once
// Inside the network layer only: one epoll set per thread for the server
// sockets, watched by that thread's event loop through a single notifier.
// The event loop then polls one descriptor instead of every connection, and
// a burst of ready sockets is taken in one epoll_wait.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace hall {

class PollSet {
 public:
  // The set of the calling thread, made on first use (an event loop must
  // run on that thread for its watches to be called).
  static PollSet& here();
  // Ends the calling thread's set (its watches are dropped), before the
  // thread ends.
  static void end_here();

  using Ready = std::function<void(uint32_t events)>;
  // Watches `fd` for `events` (EPOLLIN, EPOLLOUT...); `ready` is called from
  // the event loop with what happened. False when the kernel refuses it.
  bool add(int fd, uint32_t events, Ready ready);
  bool modify(int fd, uint32_t events);
  // Stops watching; a removed watch is never called again, even for events
  // already taken in the same round.
  void remove(int fd);
  // Runs `work` once every socket ready in this round has been called,
  // still in the event loop's turn that took them: what the round set off
  // goes on without waking the loop again. False outside a round (the
  // caller then posts its work).
  bool after_round(std::function<void()> work);
  // Rounds of ready sockets taken so far: a socket reported again and
  // again while nothing is done for it shows here (tests, benchmarks).
  uint64_t rounds() const { return rounds_; }

 private:
  PollSet();
  ~PollSet();
  void take_ready();

  struct Watch {
    uint64_t id;
    std::shared_ptr<Ready> ready;  // held while it runs: it may remove itself
  };
  int epoll_fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  uint64_t next_id_ = 1;
  uint64_t rounds_ = 0;
  bool in_round_ = false;
  std::vector<std::function<void()>> after_round_;
  std::unordered_map<int, Watch> watches_;  // by descriptor
};

}  // namespace hall
