// A peer that ends its sending half after its request (shutdown(SHUT_WR),
// as scripts and tools do) still reads: it gets what it asked for, then the
// server closes. A caller that resets its connection has gone for good.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loopback.h"
#include "platform/events/dispatch.h"
#include "platform/events/program_life.h"
#include "platform/net/poll_set.h"
#include "platform/net/rpc_client.h"
#include "platform/net/rpc_frame.h"
#include "platform/net/rpc_server.h"
#include "platform/net/tcp_server.h"
#include "tests/support/raw_client.h"
#include "upload_rules.h"

namespace hall {
namespace {

// What a half-closed client receives: its messages, and whether the server
// closed after them.
struct Heard {
  std::vector<Bytes> messages;
  bool closed = false;
};

// Waits for the server's close as long as only a hang would take: at a
// load of 50 one of the fifteen exchanges below once ran past 5 s.
Heard listen_to(RawClient& c, size_t expected, int timeout_ms = 60000) {
  Heard h;
  pump_until([&] {
    h.closed = !c.pump();
    for (Bytes m; c.take(m);) h.messages.push_back(m);
    return h.closed;
  }, timeout_ms);
  EXPECT_EQ(h.messages.size(), expected);
  return h;
}

TEST(HalfClosedPeer, GetsItsReplyOnTheTcpServerThenTheClose) {
  test_app();
  TcpServer server{kTestCap};
  ASSERT_TRUE(server.listen(0));
  const Bytes big(4u << 20, 'b');  // more than the kernel takes at once
  server.on_data_arrived = [&](const Bytes& m, const Text& peer) {
    if (m == "wait") wait_ms(50);  // a handler that announces first
    server.send(peer, m == "big" ? big : "re:" + m);
  };
  for (const char* request : {"now", "wait", "big"}) {
    for (int i = 0; i < 5; ++i) {
      RawClient c;
      ASSERT_TRUE(c.connect(server.port()));
      ASSERT_TRUE(c.write(frame_message(request) + frame_message(request)));
      c.end_sending();
      Heard h = listen_to(c, 2);
      EXPECT_TRUE(h.closed) << request;
      for (const Bytes& m : h.messages) EXPECT_TRUE(m == (request == std::string("big") ? big : "re:" + Bytes(request)));
    }
  }
  EXPECT_TRUE(pump_until([&] { return server.connection_count() == 0; }, 60000));
}

// The peer's close is handled while a handler of its request still runs
// inside a box, and the reply goes out meanwhile: once all of it has gone,
// the socket is not reported again and again until the handler returns.
TEST(HalfClosedPeer, ABoxOpenedAfterItsCloseWasHandledDoesNotSpin) {
  test_app();
  TcpServer server{kTestCap};
  ASSERT_TRUE(server.listen(0));
  const Bytes big(8u << 20, 'b');  // more than the kernel takes at once
  RawClient c;
  bool closed = false;
  uint64_t rounds_after_reply = 0;
  server.on_client_disconnected = [&](const Text&) { closed = true; };
  server.on_data_arrived = [&](const Bytes&, const Text& peer) {
    server.send(peer, big);
    ModalScope box;  // the close is handled in here
    ASSERT_TRUE(pump_until([&] { return closed; }));
    pump_until([] { return false; }, 400);  // then the client reads
    ASSERT_TRUE(pump_until([&] {
      c.pump();
      return c.in.size() == big.size() + 4;
    }, 60000));
    const uint64_t before = PollSet::here().rounds();
    pump_until([] { return false; }, 500);
    rounds_after_reply = PollSet::here().rounds() - before;
  };
  ASSERT_TRUE(c.connect(server.port()));
  ASSERT_TRUE(c.write(frame_message("song list")));
  c.end_sending();
  ASSERT_TRUE(pump_until([&] { return !c.pump(); }, 60000)) << "the server did not close";
  EXPECT_LE(rounds_after_reply, 5u) << "rounds of ready sockets in half a second with nothing to do";
}

const Text kUpload = Text::from_gbk("upload");

Bytes call_frame(const Bytes& argument) { return frame_message(*encode_rpc(kUpload, {}) + argument); }

struct Service {
  RpcServer server{kTestCallCap};
  std::mutex mu;
  std::vector<Bytes> calls;
  Service() {
    test_app();
    server.set_call_rules(test_call_rules());
    EXPECT_TRUE(server.start(0, [this](const RpcCall& call) -> std::optional<Bytes> {
      std::lock_guard<std::mutex> l(mu);
      calls.push_back(call.argument);
      return Bytes("DGF");
    }));
  }
  size_t count() {
    std::lock_guard<std::mutex> l(mu);
    return calls.size();
  }
};

TEST(HalfClosedPeer, HasItsUploadCallRunAndAnswered) {
  Service service;
  for (size_t size : {size_t(10), size_t(3u << 20)}) {
    for (int i = 0; i < 5; ++i) {
      RawClient c;
      ASSERT_TRUE(c.connect(service.server.port()));
      const Bytes song(size, char('a' + i));
      ASSERT_TRUE(c.write(call_frame(song)));
      c.end_sending();
      Heard h = listen_to(c, 1);
      EXPECT_TRUE(h.closed);
      if (!h.messages.empty()) {
        EXPECT_EQ(decode_rpc(h.messages[0])->body, "DGF");
      }
      std::lock_guard<std::mutex> l(service.mu);
      ASSERT_FALSE(service.calls.empty()) << size << " bytes, try " << i;
      EXPECT_TRUE(service.calls.back() == song);
    }
  }
  EXPECT_EQ(service.count(), 10u);
}

// A caller that gives up (songdesk after its wait) resets its connection:
// a call of its that still waited for room (four stalled 16 MiB calls hold
// it all) is never run, and nobody is
// told "DGF" for a song the customer was told failed.
TEST(HalfClosedPeer, ACallerThatGaveUpWhileWaitingIsNotServed) {
  Service service;
  std::vector<std::unique_ptr<RawClient>> stalled;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    stalled.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(stalled.back()->connect(service.server.port(), from));
    ASSERT_TRUE(stalled.back()->write(Bytes("\x01\x00\x00\x00", 4) + Bytes(10, 's')));  // 16 MiB announced
  }
  pump_until([] { return false; }, 200);
  RpcClient gives_up;
  ASSERT_TRUE(gives_up.connect(kLocalhost, service.server.port()));
  EXPECT_FALSE(gives_up.call(kUpload, Bytes(1u << 20, 'g'), 500).has_value());
  // The stalled callers lose their slots after 3 s; the given-up call
  // would be next.
  pump_until([] { return false; }, 4000);
  RpcClient next;
  ASSERT_TRUE(next.connect(kLocalhost, service.server.port()));
  auto call = std::async(std::launch::async, [&] { return next.call(kUpload, "next", 10000); });
  while (call.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    QCoreApplication::processEvents();
  EXPECT_EQ(call.get(), Bytes("DGF"));
  std::lock_guard<std::mutex> l(service.mu);
  ASSERT_EQ(service.calls.size(), 1u);
  EXPECT_EQ(service.calls[0], "next");
}

}  // namespace
}  // namespace hall
