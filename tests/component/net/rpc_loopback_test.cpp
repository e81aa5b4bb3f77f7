// Remote calls over real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>
#include <future>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

#include "loopback.h"
#include <QTimer>
#include <sys/socket.h>

#include "platform/events/dispatch.h"
#include "platform/net/rpc_client.h"
#include "platform/net/rpc_frame.h"
#include "platform/net/rpc_server.h"
#include "tests/support/raw_client.h"
#include "upload_rules.h"

namespace hall {
namespace {

const Text kUpload = Text::from_gbk("upload");

class RemoteCall : public testing::Test {
 protected:
  void SetUp() override {
    test_app();
    server.set_call_rules(test_call_rules());
    ASSERT_TRUE(server.start(0, [this](const RpcCall& call) -> std::optional<Bytes> {
      std::lock_guard<std::mutex> l(mu);
      calls.push_back(call);
      routine_thread = std::this_thread::get_id();
      if (call.argument == "ignore me") return std::nullopt;
      if (call.argument == "throw") throw 1;
      return Bytes("DGF");
    }));
    ASSERT_TRUE(client.connect(kLocalhost, server.port()));
  }

  RpcServer server{kTestCallCap};
  RpcClient client;
  std::mutex mu;
  std::vector<RpcCall> calls;
  std::thread::id routine_thread;
};

TEST_F(RemoteCall, ATenMiBUploadArrivesWholeAndTheResultComesBack) {
  Bytes song(10u << 20, '\0');
  std::mt19937 rng(5);
  for (char& b : song) b = char(rng());
  Bytes result;
  ASSERT_TRUE(rpc_client_call(client, kUpload, song, result, 10000));
  EXPECT_EQ(result, "DGF");
  std::lock_guard<std::mutex> l(mu);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, kUpload);
  EXPECT_TRUE(calls[0].argument == song);
  EXPECT_EQ(calls[0].caller.gbk().rfind("127.0.0.1:", 0), 0u) << calls[0].caller;
  EXPECT_NE(routine_thread, std::this_thread::get_id());  // the service's own thread
}

TEST_F(RemoteCall, ACallTheServerDoesNotAnswerEndsAtItsWaitLimit) {
  for (const char* arg : {"ignore me", "throw"}) {
    ASSERT_TRUE(client.connect(kLocalhost, server.port()));
    EXPECT_FALSE(client.call(kUpload, arg, 300).has_value()) << arg;
    EXPECT_FALSE(client.connected());  // a late answer cannot land on the next call
  }
  ASSERT_TRUE(client.connect(kLocalhost, server.port()));
  EXPECT_EQ(client.call(kUpload, "again", 3000), Bytes("DGF"));  // the service lives on
}

TEST_F(RemoteCall, CloseFromAnotherThreadEndsAWaitingCall) {
  auto waiting = std::async(std::launch::async, [&] { return client.call(kUpload, "ignore me", 10000); });
  QThread::msleep(100);
  client.close();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  EXPECT_FALSE(waiting.get().has_value());
}

TEST_F(RemoteCall, NoCallWithoutAConnectionAndNoServiceOnATakenPort) {
  client.close();
  EXPECT_FALSE(client.call(kUpload, "x", 1000).has_value());
  RpcServer second{kTestCallCap};
  EXPECT_FALSE(second.start(server.port(), nullptr));
  RpcClient nowhere;
  RpcServer probe{kTestCallCap};
  ASSERT_TRUE(probe.start(0, nullptr));
  const int free_port = probe.port();
  probe.stop();
  EXPECT_FALSE(nowhere.connect(kLocalhost, free_port, 2000));
}

// A caller that resets while its call runs (it is left unanswered: nothing
// goes out to it) and at once calls again from the same address and port is
// a new connection, and its call is answered.
TEST_F(RemoteCall, ACallerBackFromTheSamePortAfterAResetIsAnswered) {
  RpcServer service{kTestCallCap};
  service.set_call_rules(test_call_rules());
  std::atomic<bool> first_runs{false};
  std::promise<void> back;
  std::shared_future<void> came_back = back.get_future().share();
  ASSERT_TRUE(service.start(0, [&](const RpcCall& call) -> std::optional<Bytes> {
    if (call.argument != "first") return "DGF:" + call.argument;
    first_runs = true;
    came_back.wait_for(std::chrono::seconds(5));
    return std::nullopt;
  }));
  RawClient first, again;
  ASSERT_TRUE(first.connect(service.port()));
  ASSERT_TRUE(first.write(frame_message(*encode_rpc(kUpload, "first"))));
  for (int i = 0; i < 500 && !first_runs; ++i) QThread::msleep(10);
  ASSERT_TRUE(first_runs);
  const int local_port = first.local_port();
  first.reset();
  ASSERT_TRUE(again.connect(service.port(), "127.0.0.1", 0, local_port));
  ASSERT_TRUE(again.write(frame_message(*encode_rpc(kUpload, "second"))));
  back.set_value();
  Bytes reply;
  ASSERT_TRUE(again.receive(reply, 5000));
  EXPECT_EQ(decode_rpc(reply)->body, "DGF:second");
}

TEST_F(RemoteCall, APeerSpeakingNonsenseIsDroppedAndOthersServed) {
  RawPeer noise;
  ASSERT_TRUE(noise.connect(server.port()));
  noise.write(frame_message(Bytes("\xFF\xFF" "short", 7)));  // name longer than the call
  EXPECT_TRUE(pump_until([&] { return noise.closed_by_server(); }, 3000));
  RawPeer huge;
  ASSERT_TRUE(huge.connect(server.port()));
  huge.write(Bytes("\x01\x00\x00\x01", 4));  // 16 MiB + 1
  EXPECT_TRUE(pump_until([&] { return huge.closed_by_server(); }, 3000));
  EXPECT_EQ(client.call(kUpload, "fine", 3000), Bytes("DGF"));
}

TEST_F(RemoteCall, ManyIdleConnectionsAndSeveralUploadsAtOnceAreAllServed) {
  server.set_max_connections_per_client(1000);  // they all come from 127.0.0.1
  std::vector<std::unique_ptr<RawPeer>> idle(200);  // clients that connected and wait
  for (auto& p : idle) {
    p = std::make_unique<RawPeer>();
    ASSERT_TRUE(p->connect(server.port()));
  }
  const Bytes song(3u << 20, 'u');
  std::vector<std::future<std::optional<Bytes>>> uploads;
  std::vector<std::unique_ptr<RpcClient>> clients;
  for (int i = 0; i < 7; ++i) {  // more than are read at a time
    clients.push_back(std::make_unique<RpcClient>());
    ASSERT_TRUE(clients.back()->connect(kLocalhost, server.port()));
    uploads.push_back(std::async(std::launch::async, [&, c = clients.back().get()] {
      return c->call(kUpload, song, 10000);
    }));
  }
  for (auto& u : uploads) EXPECT_EQ(u.get(), Bytes("DGF"));
  std::lock_guard<std::mutex> l(mu);
  EXPECT_EQ(calls.size(), 7u);
  for (const RpcCall& c : calls) EXPECT_TRUE(c.argument == song);
}

}  // namespace
}  // namespace hall

namespace hall {
namespace {

Bytes call_frame(const Bytes& argument) {
  return frame_message(*encode_rpc(kUpload, {}) + argument);
}

// Four PCs that start 16 MiB calls and stop sending hold all the room; a
// real upload must still get through within its wait limit, and a caller
// that gave up (reset its connection) before its turn must not have its call
// run.
TEST_F(RemoteCall, StalledCallsLoseTheirSlotsAndAGoneCallerIsNotServed) {
  std::vector<std::unique_ptr<RawPeer>> stalled(4);
  int pc = 2;
  for (auto& p : stalled) {
    p = std::make_unique<RawPeer>();
    ASSERT_TRUE(p->connect(server.port(), ("127.0.0." + std::to_string(pc++)).c_str()));
    p->write(Bytes("\x01\x00\x00\x00", 4) + Bytes(10, 's'));  // 16 MiB announced, 10 bytes sent
  }
  pump_until([] { return false; }, 200);
  // Songs are megabytes: they cannot be read without a slot.
  const Bytes song(2u << 20, 'u');
  RawPeer gone;
  ASSERT_TRUE(gone.connect(server.port()));
  gone.write(call_frame(Bytes(2u << 20, 'g')));
  pump_until([] { return false; }, 100);
  linger reset{1, 0};  // giving up, as RpcClient does
  ::setsockopt(int(gone.socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  gone.socket.abort();

  auto upload = std::async(std::launch::async, [&] { return client.call(kUpload, song, 10000); });
  while (upload.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    QCoreApplication::processEvents();
  EXPECT_EQ(upload.get(), Bytes("DGF"));
  for (auto& p : stalled) EXPECT_TRUE(pump_until([&] { return p->closed_by_server(); }, 1000));
  std::lock_guard<std::mutex> l(mu);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].argument == song);
}

}  // namespace
}  // namespace hall

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hall {
namespace {

// A port whose connects hang: it listens but never accepts, and its queue
// is full, so the kernel drops further handshakes.
struct HangingPort {
  int fd = -1;
  int port = 0;
  std::vector<std::unique_ptr<RawPeer>> fillers;
  HangingPort() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    for (int i = 0; i < 3; ++i) {
      fillers.push_back(std::make_unique<RawPeer>());
      fillers.back()->socket.connectToHost("127.0.0.1", quint16(port));
      fillers.back()->socket.waitForConnected(300);
    }
  }
  ~HangingPort() { ::close(fd); }
};

// Connecting from the user-interface thread keeps windows painting and other
// handlers running while it waits, as an open dialog does.
TEST_F(RemoteCall, AConnectThatWaitsLetsTheProgramGoOn) {
  HangingPort hang;
  int ticks = 0;
  bool handled = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  QTimer::singleShot(50, [&] { deliver([&] { handled = true; }); });
  RpcClient c;
  bool connected = true;
  deliver([&] { connected = c.connect(kLocalhost, hang.port, 600); });  // from a click handler
  EXPECT_FALSE(connected);
  EXPECT_GE(ticks, 10);
  EXPECT_TRUE(handled);
}

}  // namespace
}  // namespace hall

namespace hall {
namespace {

// Callers that announce a 1 MiB call, send 1 KiB and then a byte now and
// then never stall for long: four of them from one PC, one from each of four
// other PCs. One PC holds one slot at most, and a slot that trickles is
// ended, so a sixth PC's 3 MiB upload still gets through.
TEST_F(RemoteCall, TricklingCallsHoldOneSlotPerPcAndAreEnded) {
  std::vector<std::unique_ptr<RawPeer>> tricklers;
  for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3",
                           "127.0.0.4", "127.0.0.5", "127.0.0.6"}) {
    tricklers.push_back(std::make_unique<RawPeer>());
    ASSERT_TRUE(tricklers.back()->connect(server.port(), from));
    tricklers.back()->write(Bytes("\x00\x10\x00\x00", 4) + Bytes(1024, 't'));
  }
  const Bytes song(3u << 20, 'u');
  RpcClient sixth;
  ASSERT_TRUE(sixth.connect(kLocalhost, server.port()));
  auto upload = std::async(std::launch::async, [&] { return sixth.call(kUpload, song, 10000); });
  QElapsedTimer since_byte;
  since_byte.start();
  while (upload.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    QCoreApplication::processEvents();
    if (since_byte.elapsed() < 1000) continue;
    since_byte.restart();
    for (auto& p : tricklers)
      if (!p->closed_by_server()) p->write(Bytes(1, 't'));
  }
  EXPECT_EQ(upload.get(), Bytes("DGF"));
  std::lock_guard<std::mutex> l(mu);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].argument == song);
}

}  // namespace
}  // namespace hall

namespace hall {
namespace {

// Upload calls from several PCs at once, counted per caller's address
// (songs are megabytes: nothing of them is kept).
class UploadSlots : public testing::Test {
 protected:
  void SetUp() override {
    test_app();
    server.set_call_rules(test_call_rules());
    ASSERT_TRUE(server.start(0, [this](const RpcCall& call) -> std::optional<Bytes> {
      std::lock_guard<std::mutex> l(mu);
      const std::string caller = call.caller.gbk();
      ++calls_from[caller.substr(0, caller.rfind(':'))];
      return Bytes("DGF");
    }));
  }

  // A 1 MiB upload from 127.0.0.1, as songdesk makes it (10 s wait), while
  // `drive` runs on this thread every few milliseconds; the result.
  std::optional<Bytes> upload_while(const std::function<void()>& drive) {
    RpcClient c;
    if (!c.connect(kLocalhost, server.port())) return std::nullopt;
    auto upload = std::async(std::launch::async, [&] { return c.call(kUpload, Bytes(1u << 20, 'u'), 10000); });
    while (upload.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      QCoreApplication::processEvents();
      drive();
    }
    return upload.get();
  }

  std::mutex mu;
  std::map<std::string, int> calls_from;
  RpcServer server{kTestCallCap};  // stopped first: its calls count into the map
};

// Four PCs send 16 MiB calls at 300 KiB/s: above the minimum rate, yet each
// would hold its slot for almost a minute, far past the 10 s a caller
// waits. Such a call is ended, so a fifth PC's upload is answered in time.
TEST_F(UploadSlots, CallsThatCannotEndWithinTheCallersWaitAreEnded) {
  std::vector<std::unique_ptr<RawPeer>> slow;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    slow.push_back(std::make_unique<RawPeer>());
    ASSERT_TRUE(slow.back()->connect(server.port(), from));
    slow.back()->write(Bytes("\x00\xFF\x00\x00", 4) + *encode_rpc(kUpload, {}));  // about 16 MiB
  }
  constexpr qint64 kBytesPerSecond = 300 * 1024;
  QElapsedTimer since;
  since.start();
  qint64 sent = 0;
  auto trickle = [&] {
    const qint64 due = kBytesPerSecond * since.elapsed() / 1000;
    for (auto& p : slow)
      if (!p->closed_by_server()) p->write(Bytes(size_t(due - sent), 's'));
    sent = due;
  };
  pump_until([&] { return trickle(), since.elapsed() > 300; }, 1000);  // they hold every slot
  EXPECT_EQ(upload_while(trickle), Bytes("DGF"));
  for (auto& p : slow) EXPECT_TRUE(pump_until([&] { return p->closed_by_server(); }, 1000));
  std::lock_guard<std::mutex> l(mu);
  EXPECT_EQ(calls_from, (std::map<std::string, int>{{"127.0.0.1", 1}}));
}

// Five PCs upload 1 MB at 150 KiB/s (under 7 s of sending, inside the 10 s
// their callers wait) while a sixth uploads at full speed: every one of
// them can finish in time, so every one is answered.
TEST_F(UploadSlots, SlowCallsThatCanEndWithinTheCallersWaitAreAllAnswered) {
  const Bytes call = frame_message(*encode_rpc(kUpload, {}) + Bytes(1000000, 's'));
  std::vector<std::unique_ptr<RawPeer>> slow;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}) {
    slow.push_back(std::make_unique<RawPeer>());
    ASSERT_TRUE(slow.back()->connect(server.port(), from));
  }
  constexpr qint64 kBytesPerSecond = 150 * 1024;
  QElapsedTimer since;
  since.start();
  size_t sent = 0;
  auto send_slowly = [&] {
    const size_t due = std::min(call.size(), size_t(kBytesPerSecond * since.elapsed() / 1000));
    for (auto& p : slow)
      if (!p->closed_by_server()) p->write(call.substr(sent, due - sent));
    sent = due;
  };
  pump_until([&] { return send_slowly(), since.elapsed() > 300; }, 1000);  // they are all under way
  EXPECT_EQ(upload_while(send_slowly), Bytes("DGF"));
  // The rest of their bytes, then their answers (or their ends).
  auto settled = [&] {
    send_slowly();
    return sent == call.size() && std::all_of(slow.begin(), slow.end(), [](const auto& p) {
             return p->closed_by_server() || p->socket.bytesAvailable() >= 4;
           });
  };
  pump_until(settled, 30000);
  pump_until([] { return false; }, 200);  // a whole answer is a few bytes
  int answered = 0;
  for (auto& p : slow) {
    Framer f(1024);
    const QByteArray in = p->socket.readAll();
    f.feed(in.constData(), size_t(in.size()));
    Bytes reply;
    answered += f.next(reply) && decode_rpc(reply) && decode_rpc(reply)->body == "DGF";
  }
  EXPECT_EQ(answered, 5) << "slow callers that could finish in time were ended";
  std::lock_guard<std::mutex> l(mu);
  EXPECT_EQ(calls_from.size(), 6u);
}

// Four PCs send calls back to back on their connections, each write
// ending half-way into the next call, so that the next call is always
// arriving as the last is taken: between two calls the slot goes to the PC
// that waits, and a fifth PC's upload is answered in time.
TEST_F(UploadSlots, BackToBackCallsLetAWaitingPcIn) {
  const Bytes call = frame_message(*encode_rpc(kUpload, {}) + Bytes(256u << 10, 'b'));
  const size_t half = call.size() / 2;
  const Bytes tail_and_head = call.substr(half) + call.substr(0, half);
  std::vector<std::unique_ptr<RawPeer>> busy;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    busy.push_back(std::make_unique<RawPeer>());
    ASSERT_TRUE(busy.back()->connect(server.port(), from));
    busy.back()->write(call.substr(0, half));
  }
  auto keep_sending = [&] {  // a call's worth each time round, to each of them
    for (auto& p : busy)
      if (!p->closed_by_server() && p->socket.bytesToWrite() < qint64(4 * call.size())) p->write(tail_and_head);
  };
  keep_sending();
  pump_until([&] { return keep_sending(), false; }, 300);
  EXPECT_EQ(upload_while(keep_sending), Bytes("DGF"));
  std::lock_guard<std::mutex> l(mu);
  EXPECT_EQ(calls_from["127.0.0.1"], 1);
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
    EXPECT_GT(calls_from[from], 1) << from;  // they are served as well
}

}  // namespace
}  // namespace hall

namespace hall {
namespace {

// Twelve PCs upload back to back, each call on a connection of its own as
// songdesk makes it, more than the service reads at a time: every call is
// answered however long it waited for room, and no PC has more than twice
// the turns of another.
TEST(UploadTurns, CallersThatKeepComingBackShareTheRoomFairly) {
  test_app();
  RpcServer service(1u << 20);
  RpcServer::CallRules rules;
  rules.reading_budget = 2 * (64 * 1024 + 64);  // two calls at once
  rules.calls_per_client = 1;
  rules.call_window_ms = 300;  // less than a call waits here for room
  rules.judge_after_ms = 100;
  service.set_call_rules(rules);
  ASSERT_TRUE(service.start(0, [](const RpcCall&) {
    QThread::msleep(30);  // the song is stored
    return Bytes("DGF");
  }));
  constexpr int kPcs = 12;
  std::vector<int> answered(kPcs, 0), dropped(kPcs, 0);
  std::atomic<bool> stop{false};
  const Bytes call = frame_message(*encode_rpc(kUpload, Bytes(64 * 1024, 'u')));
  std::vector<std::thread> pcs;
  for (int p = 0; p < kPcs; ++p) {
    pcs.emplace_back([&, p] {
      const std::string from = "127.0.0." + std::to_string(2 + p);
      while (!stop) {
        RawClient c;
        Bytes reply;
        const bool ok = c.connect(service.port(), from.c_str()) && c.write(call) && c.receive(reply, 5000) &&
                        decode_rpc(reply) && decode_rpc(reply)->body == "DGF";
        ++(ok ? answered : dropped)[size_t(p)];
      }
    });
  }
  QThread::msleep(6000);
  stop = true;
  for (std::thread& t : pcs) t.join();
  const auto [fewest, most] = std::minmax_element(answered.begin(), answered.end());
  EXPECT_EQ(std::accumulate(dropped.begin(), dropped.end(), 0), 0) << "calls dropped while they waited";
  EXPECT_GE(*fewest, 5);
  EXPECT_LE(*most, 2 * *fewest) << "turns per PC from " << *fewest << " to " << *most;
}

}  // namespace
}  // namespace hall
