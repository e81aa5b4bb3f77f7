#include "platform/net/poll_set.h"

#include <QSocketNotifier>
#include <sys/epoll.h>
#include <unistd.h>

#include <utility>

namespace hall {
namespace {

constexpr int kEventsPerRound = 256;

// The descriptor sits in the epoll data's upper half, the watch's id in the
// lower: a descriptor closed and reused within one round is not mistaken
// for the connection that had it before.
uint64_t key(int fd, uint64_t id) { return (uint64_t(uint32_t(fd)) << 32) | (id & 0xffffffffu); }

// Lives as long as the thread's event loop may call it.
thread_local PollSet* this_thread_set = nullptr;

}  // namespace

PollSet& PollSet::here() {
  if (this_thread_set == nullptr) this_thread_set = new PollSet;
  return *this_thread_set;
}

void PollSet::end_here() { delete std::exchange(this_thread_set, nullptr); }

PollSet::~PollSet() {
  delete notifier_;
  ::close(epoll_fd_);
}

PollSet::PollSet() : epoll_fd_(::epoll_create1(EPOLL_CLOEXEC)) {
  notifier_ = new QSocketNotifier(epoll_fd_, QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, [this] { take_ready(); });
}

bool PollSet::add(int fd, uint32_t events, Ready ready) {
  const uint64_t id = next_id_++;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = key(fd, id);
  if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
  watches_[fd] = Watch{id, std::make_shared<Ready>(std::move(ready))};
  return true;
}

bool PollSet::modify(int fd, uint32_t events) {
  auto it = watches_.find(fd);
  if (it == watches_.end()) return false;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = key(fd, it->second.id);
  return ::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &ev) == 0;
}

void PollSet::remove(int fd) {
  if (watches_.erase(fd) == 0) return;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
}

bool PollSet::after_round(std::function<void()> work) {
  if (!in_round_) return false;
  after_round_.push_back(std::move(work));
  return true;
}

void PollSet::take_ready() {
  epoll_event events[kEventsPerRound];
  // Level-triggered: what is left for the next round is reported again.
  const int n = ::epoll_wait(epoll_fd_, events, kEventsPerRound, 0);
  if (n > 0) ++rounds_;
  const bool outer = std::exchange(in_round_, true);
  for (int i = 0; i < n; ++i) {
    const int fd = int(events[i].data.u64 >> 32);
    auto it = watches_.find(fd);
    if (it == watches_.end() || key(fd, it->second.id) != events[i].data.u64) continue;
    std::shared_ptr<Ready> ready = it->second.ready;
    (*ready)(events[i].events);
  }
  in_round_ = outer;
  // The work may run an event loop of its own (a box) that takes rounds.
  for (auto& work : std::exchange(after_round_, {})) work();
}

}  // namespace hall
