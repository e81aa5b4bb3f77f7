// A full descriptor table: accept fails (EMFILE) while connections wait in
// the listener's queue. The server must not spin on its listener, must say
// so once, and goes on serving the connections it has.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QTimer>

#include "loopback.h"
#include "platform/events/simulated_clock.h"
#include "platform/net/rpc_frame.h"
#include "platform/net/rpc_server.h"
#include "platform/net/tcp_server.h"
#include "tests/support/raw_client.h"
#include "upload_rules.h"

namespace hall {
namespace {

// A listener that is left watched while accept fails is reported at every
// turn of the event loop: thousands of times a second, on a busy machine as
// on an idle one. Waiting, it is looked at every 100 ms at most.
constexpr unsigned long kWakeUpsInAWaitingSecond = 50;

size_t open_descriptors() {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.path().filename() != "";
  return n;
}

// Lets this process open `room` more descriptors and no more; `before` gets
// the limit to put back.
bool leave_room_for(size_t room, rlimit& before) {
  if (::getrlimit(RLIMIT_NOFILE, &before) != 0) return false;
  rlimit tight = before;
  tight.rlim_cur = open_descriptors() + room;
  return ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
}

// True when this process has no descriptor left to open.
bool table_full() {
  const int fd = ::dup(0);
  if (fd >= 0) ::close(fd);
  return fd < 0 && errno == EMFILE;
}

// Runs the event loop as a program does, asleep while nothing happens.
void run_loop_for(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Reads every client; the count of those answered "pong" so far.
int answered(std::vector<std::unique_ptr<RawClient>>& clients, std::vector<bool>& got) {
  int n = 0;
  for (size_t i = 0; i < clients.size(); ++i) {
    clients[i]->pump();
    for (Bytes m; clients[i]->take(m);) got[i] = got[i] || m == "pong";
    n += got[i];
  }
  return n;
}

TEST(DescriptorShortage, TheListenerWaitsInsteadOfSpinningAndOpenConnectionsAreServed) {
  test_app();
  SimulatedClock clock;  // for the stderr line's minute
  TcpServer server{kTestCap};
  ASSERT_TRUE(server.listen(0));
  server.on_data_arrived = [&](const Bytes&, const Text& peer) { server.send(peer, "pong"); };
  // Twenty clients connect and ask; the kernel queues them for accept.
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 20; ++i) {
    clients.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(clients.back()->connect(server.port()));
    ASSERT_TRUE(clients.back()->write(frame_message("ping")));
  }
  std::vector<bool> got(clients.size());
  // Room for a few of them only.
  rlimit before{};
  ASSERT_TRUE(leave_room_for(5, before));
  ::testing::internal::CaptureStderr();

  run_loop_for(300);  // the few are taken, the table is full
  const unsigned long wakeups_at = TcpServer::listener_wakeups();
  run_loop_for(1000);
  const unsigned long wakeups = TcpServer::listener_wakeups() - wakeups_at;
  const int served = answered(clients, got);
  const size_t open = server.connection_count();

  // One of them leaves: its place goes to one that waited.
  for (size_t i = 0; i < clients.size(); ++i) {
    if (!got[i]) continue;
    clients[i]->close();
    break;
  }
  const bool next_served = pump_until([&] { return answered(clients, got) > served; }, 3000);
  // The table is full again and others still wait: a minute on, the
  // shortage is said again, once.
  clock.advance(60 * 1000);
  run_loop_for(300);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ::setrlimit(RLIMIT_NOFILE, &before);

  EXPECT_LT(wakeups, kWakeUpsInAWaitingSecond) << "listener wake-ups in one second with the table full";
  EXPECT_GE(open, 1u);
  EXPECT_EQ(size_t(served), open) << "every open connection is answered";
  EXPECT_LT(served, 20) << "the table was not full";
  EXPECT_TRUE(next_served) << "a freed descriptor lets the next one in";
  int lines = 0;
  for (size_t at = said.find("Too many open files"); at != std::string::npos; at = said.find("Too many open files", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2) << "once, then once more a minute on: " << said;
}

// The upload service at the same shortage, as in a café that has been open
// a while: it has taken callers before, so its listener has already seen
// its queue run empty. It must not spin on its listener either; callers it
// has are answered, and once they leave, the callers that waited are taken.
TEST(DescriptorShortage, TheUploadServiceWaitsInsteadOfSpinningAndTakesWaitingCallersLater) {
  test_app();
  RpcServer service{kTestCallCap};
  ASSERT_TRUE(service.start(0, [](const RpcCall&) -> std::optional<Bytes> { return Bytes("DGF"); }));
  auto call = [&](RawClient& c) { return c.write(frame_message(*encode_rpc(Text::from_gbk("upload"), "song"))); };
  {
    RawClient earlier;
    ASSERT_TRUE(earlier.connect(service.port()));
    ASSERT_TRUE(call(earlier));
    Bytes m;
    ASSERT_TRUE(pump_until([&] { earlier.pump(); return earlier.take(m); }, 5000)) << "the first caller got no answer";
  }
  // The service's thread accepts at once: the table is made full first.
  std::vector<std::unique_ptr<RawClient>> callers;
  for (int i = 0; i < 20; ++i) {
    callers.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(callers.back()->make());
  }
  std::vector<bool> answered(callers.size());
  auto count = [&] {
    int n = 0;
    for (size_t i = 0; i < callers.size(); ++i) {
      if (callers[i]->fd >= 0) callers[i]->pump();
      for (Bytes m; callers[i]->take(m);) answered[i] = answered[i] || decode_rpc(m)->body == "DGF";
      n += answered[i];
    }
    return n;
  };
  run_loop_for(200);  // the first caller's descriptors are given back
  rlimit before{};
  ASSERT_TRUE(leave_room_for(6, before));
  ::testing::internal::CaptureStderr();
  for (auto& c : callers) {
    ASSERT_TRUE(c->connect_to(service.port()));
    ASSERT_TRUE(call(*c));
  }
  // The service's thread fills the table at its own pace; freeing callers
  // before it is full would let every one of them in without a shortage.
  const bool full = pump_until([&] { return count() >= 0 && table_full(); }, 10000);
  pump_until([&] { return count() > 0; }, 5000);
  const unsigned long wakeups_at = TcpServer::listener_wakeups();
  run_loop_for(1000);
  const unsigned long wakeups = TcpServer::listener_wakeups() - wakeups_at;
  const int first = count();
  for (size_t i = 0; i < callers.size(); ++i)
    if (answered[i]) callers[i]->close();  // their descriptors come free
  const bool more = pump_until([&] { return count() > first; }, 3000);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ::setrlimit(RLIMIT_NOFILE, &before);
  ASSERT_TRUE(full) << "the table never filled";
  EXPECT_LT(wakeups, kWakeUpsInAWaitingSecond) << "listener wake-ups in one second with the table full";
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 20) << "the table was not full";
  EXPECT_TRUE(more) << "callers that waited were never taken";
  EXPECT_NE(said.find("Too many open files"), std::string::npos) << said;
  EXPECT_EQ(said.find("Too many open files"), said.rfind("Too many open files")) << "said more than once: " << said;
}

// An upload connection costs the service one descriptor, as a connection to
// any other port does: a full table serves as many callers as it can.
TEST(DescriptorShortage, AnUploadConnectionTakesOneDescriptor) {
  test_app();
  RpcServer service{kTestCallCap};
  ASSERT_TRUE(service.start(0, [](const RpcCall&) -> std::optional<Bytes> { return Bytes("DGF"); }));
  run_loop_for(100);
  const size_t before = open_descriptors();
  std::vector<std::unique_ptr<RawClient>> callers;
  for (int i = 0; i < 10; ++i) {
    callers.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(callers.back()->connect(service.port()));
  }
  // The service's thread takes them in at its own pace: ten of ours, and at
  // least ten of its own.
  ASSERT_TRUE(pump_until([&] { return open_descriptors() >= before + 20; }, 5000));
  run_loop_for(300);
  EXPECT_EQ(open_descriptors() - before, 20u) << "10 of the test's and the service's for 10 connections";
}

}  // namespace
}  // namespace hall
