// The epoll set's rounds: what a round sets off runs when every socket
// ready in it has been called, before anything the loop still has queued.
#include <gtest/gtest.h>

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "loopback.h"
#include "platform/net/poll_set.h"

namespace hall {
namespace {

struct Pair {
  int ends[2] = {-1, -1};
  Pair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends); }
  ~Pair() {
    ::close(ends[0]);
    ::close(ends[1]);
  }
};

TEST(PollSetRound, WorkAfterTheRoundRunsOnceEveryReadySocketWasCalledAndBeforeQueuedEvents) {
  test_app();
  PollSet& set = PollSet::here();
  EXPECT_FALSE(set.after_round([] {})) << "outside a round there is no round to wait for";

  Pair one, two;
  std::string log;
  int rounds_asked = 0;
  auto ready = [&](int fd, const char* name) {
    char byte;
    while (::read(fd, &byte, 1) == 1) {
    }
    log += name;
    log += ' ';
    // Each socket asks; each asking is kept.
    EXPECT_TRUE(set.after_round([&, name] {
      log += std::string("after-") + name + ' ';
      ++rounds_asked;
    }));
    QMetaObject::invokeMethod(&test_app(), [&log] { log += "queued "; }, Qt::QueuedConnection);
  };
  ASSERT_TRUE(set.add(one.ends[0], EPOLLIN, [&](uint32_t) { ready(one.ends[0], "one"); }));
  ASSERT_TRUE(set.add(two.ends[0], EPOLLIN, [&](uint32_t) { ready(two.ends[0], "two"); }));
  ASSERT_EQ(::write(one.ends[1], "x", 1), 1);
  ASSERT_EQ(::write(two.ends[1], "x", 1), 1);

  ASSERT_TRUE(pump_until([&] { return log.find("queued queued") != std::string::npos; })) << log;
  set.remove(one.ends[0]);
  set.remove(two.ends[0]);
  EXPECT_EQ(rounds_asked, 2);
  // Both sockets of the round first, then its work, then the loop's queue.
  EXPECT_TRUE(log == "one two after-one after-two queued queued " ||
              log == "two one after-two after-one queued queued ")
      << log;
}

}  // namespace
}  // namespace hall
