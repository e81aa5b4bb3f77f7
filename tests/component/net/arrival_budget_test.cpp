// Arrivals waiting for their handlers: one PC that floods fills only its
// own share and holds nobody else's requests; a peer that has gone has
// nothing more handled; a peer that closes while it is not read is held to
// the same limits as before.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel_view.h"
#include "loopback.h"
#include "platform/events/program_life.h"
#include "platform/net/tcp_client.h"
#include "platform/net/tcp_server.h"
#include "tests/support/raw_client.h"

namespace hall {
namespace {

// A peer that sends small requests as fast as the kernel takes them and
// reads nothing.
struct Flooder {
  RawClient c;
  Bytes block;
  size_t at = 0;  // into `block`, which repeats: the stream stays whole frames
  size_t written = 0;

  explicit Flooder(const Bytes& request) {
    while (block.size() < 64 * 1024) block += frame_message(request);
  }
  // Writes what the kernel takes now.
  void top_up(size_t limit = size_t(-1)) {
    while (written < limit) {
      const size_t n = std::min(block.size() - at, limit - written);
      const ssize_t sent = ::send(c.fd, block.data() + at, n, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent <= 0) return;
      written += size_t(sent);
      at = (at + size_t(sent)) % block.size();
    }
  }
};

// Two PCs flood the port over sixteen connections each; another PC's
// requests still get their turn among the flood's, not after megabytes of
// it: the flood fills the flooders' share of the port's budget, and theirs
// alone pause.
TEST(ArrivalBudget, AFloodDoesNotHoldAnotherPcsRequests) {
  test_app();
  TcpServer server{kTestCap};
  server.set_arrival_budgets(test_arrival_budgets());
  ASSERT_TRUE(server.listen(0));
  long flood_handled = 0;
  server.on_data_arrived = [&](const Bytes& m, const Text& peer) {
    if (m == "ping") {
      server.send(peer, "pong");
      return;
    }
    ++flood_handled;
    // A handler's own work, a title set in a window.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (std::chrono::steady_clock::now() < until) {
    }
    server.send(peer, "title set");  // read by nobody
  };
  std::vector<std::unique_ptr<Flooder>> flood;
  for (int i = 0; i < 32; ++i) {
    flood.push_back(std::make_unique<Flooder>("set the title of this PC's window"));
    ASSERT_TRUE(flood.back()->c.connect(server.port(), i < 16 ? "127.0.0.2" : "127.0.0.3", 4096));
  }
  auto top_up = [&] {
    for (auto& f : flood) f->top_up();
  };
  // The flood fills the port's arrival budget first.
  pump_until([&] {
    top_up();
    return false;
  }, 500);
  TcpClient other;
  ASSERT_TRUE(other.connect(kLocalhost, server.port()));
  int answered = 0;
  other.on_data_arrived = [&](const Bytes& m) { answered += m == "pong"; };
  long worst = 0;
  for (int asked = 0; asked < 5; ++asked) {
    const long before = flood_handled;
    other.send("ping");
    ASSERT_TRUE(pump_until([&] {
      top_up();
      return answered == asked + 1;
    }, 60000)) << "ping " << asked;
    worst = std::max(worst, flood_handled - before);
    pump_until([&] {
      top_up();
      return false;
    }, 20);
  }
  size_t written = 0;
  for (auto& f : flood) written += f->written;
  // Thirty-two connections, each with a turn before the ping's at most, a
  // few times over for the reads between slices.
  EXPECT_LT(worst, 2000) << "flood requests handled before another PC's ping; " << (written >> 20)
                         << " MiB flooded, " << flood_handled << " handled";
  EXPECT_GT(written, size_t(24) << 20) << "the flood did not fill the port's budget";
}

// Forty PCs flood at once while a handler waits: what is read ahead for
// them stays near the port's budget, however the PCs came, and another PC's
// request is still read. Counted as the server counts it: each arrival's
// bytes and its bookkeeping (64 bytes).
TEST(ArrivalBudget, ManyPcsFloodingTogetherStayWithinThePortsBudget) {
  test_app();
  TcpServer server{kTestCap};
  TcpServer::ArrivalBudgets budgets;
  budgets.per_connection = 1u << 20;
  budgets.per_port = 4u << 20;
  server.set_arrival_budgets(budgets);
  ASSERT_TRUE(server.listen(0));
  const Bytes request = "set the title of this PC's window";
  const size_t wire = request.size() + 4, counted = request.size() + 64;
  std::vector<std::unique_ptr<Flooder>> flood;
  RawClient lead, other;
  long read_ahead = -1;
  bool other_read = false;
  auto bytes_read = [&] {
    long n = 0;
    for (auto& f : flood) {
      const int fd = server_end_of(f->c.fd, server.port());
      if (fd >= 0) n += long(f->written) - unread_bytes(fd) - unsent_bytes(f->c.fd);
    }
    return n;
  };
  server.on_data_arrived = [&](const Bytes& m, const Text&) {
    if (m != "hold") return;
    // Nothing is handled while this waits: the flood is only read ahead.
    long before = -1;
    for (int quiet = 0, rounds = 0; quiet < 5 && rounds < 200; ++rounds) {
      pump_until([&] {
        for (auto& f : flood) f->top_up();
        return false;
      }, 100);
      const long now = bytes_read();
      quiet = now == before ? quiet + 1 : 0;
      before = now;
    }
    read_ahead = before;
    ASSERT_TRUE(other.write(frame_message("ping")));
    other_read = pump_until([&] {
      const int fd = server_end_of(other.fd, server.port());
      return fd >= 0 && unread_bytes(fd) == 0;
    }, 60000);
  };
  ASSERT_TRUE(lead.connect(server.port(), "127.0.0.2"));
  ASSERT_TRUE(other.connect(server.port(), "127.0.0.3"));
  const int kPcs = 40;
  for (int pc = 0; pc < kPcs; ++pc) {
    const std::string from = "127.0.1." + std::to_string(pc + 1);
    for (int k = 0; k < 2; ++k) {
      flood.push_back(std::make_unique<Flooder>(request));
      ASSERT_TRUE(flood.back()->c.connect(server.port(), from.c_str()));
    }
  }
  ASSERT_TRUE(lead.write(frame_message("hold")));
  ASSERT_TRUE(pump_until([&] { return read_ahead >= 0; }, 60000));
  const double counted_mib = double(read_ahead) / double(wire) * double(counted) / double(1 << 20);
  // The port's 4 MiB, and a little for each PC: what a PC may always have
  // waiting, and one short read past it.
  EXPECT_LT(counted_mib, 4.0 + kPcs * 40.0 / 1024) << "MiB of arrivals waiting";
  EXPECT_TRUE(other_read) << "another PC's request was not read";
}

// Turns go round the PCs, then round each PC's connections: a PC with
// sixteen busy connections takes one turn between two of another PC's.
TEST(ArrivalBudget, APcsManyConnectionsTakeOneTurnBetweenAnotherPcsTurns) {
  test_app();
  TcpServer server{kTestCap};
  server.set_arrival_budgets(test_arrival_budgets());
  ASSERT_TRUE(server.listen(0));
  long busy_handled = 0;
  int answered = 0;
  server.on_data_arrived = [&](const Bytes& m, const Text& peer) {
    if (m == "ping") {
      server.send(peer, "pong");
      return;
    }
    ++busy_handled;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // each a slice of its own
  };
  std::vector<std::unique_ptr<RawClient>> busy;
  for (int i = 0; i < 16; ++i) {
    busy.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(busy.back()->connect(server.port(), "127.0.0.2"));
    Bytes asks;
    for (int k = 0; k < 40; ++k) asks += frame_message("song list");
    ASSERT_TRUE(busy.back()->write(asks));
  }
  ASSERT_TRUE(pump_until([&] { return busy_handled >= 16; }, 60000));
  TcpClient other;
  ASSERT_TRUE(other.connect(kLocalhost, server.port()));
  other.on_data_arrived = [&](const Bytes& m) { answered += m == "pong"; };
  long worst = 0;
  for (int asked = 0; asked < 5; ++asked) {
    const long before = busy_handled;
    other.send("ping");
    ASSERT_TRUE(pump_until([&] { return answered == asked + 1; }, 60000)) << "ping " << asked;
    worst = std::max(worst, busy_handled - before);
  }
  ASSERT_LT(busy_handled, 16 * 40) << "the busy PC ran out of requests before the pings";
  // Its turns taken until the ping is read (a few, in the test's own
  // loop), and one more; not one for each of its connections.
  EXPECT_LE(worst, 10) << "turns of the busy PC before another PC's ping";
}

// A peer that resets its connection (switched off, or a program that gave
// up) has none of its waiting requests handled: nobody reads the answers.
TEST(ArrivalBudget, NothingMoreIsHandledForAPeerThatHasGone) {
  test_app();
  struct Case {
    const char* what;
    size_t backlog;  // bytes of requests behind the first
  };
  for (const Case& k : {Case{"a few requests", 4000}, Case{"more than its budget", 8u << 20}}) {
    SCOPED_TRACE(k.what);
    TcpServer server{kTestCap};
    server.set_arrival_budgets(test_arrival_budgets());
    ASSERT_TRUE(server.listen(0));
    Flooder peer("what is playing");
    int first = 0, later = 0, closed = 0;
    server.on_data_arrived = [&](const Bytes& m, const Text&) {
      if (m != "first") {
        ++later;
        return;
      }
      ++first;
      // While the handler waits, the rest comes in, and the peer goes.
      pump_until([&] {
        peer.top_up(k.backlog);
        return false;
      }, 500);
      wait_ms(200);
      peer.c.reset();
      wait_ms(200);
    };
    server.on_client_disconnected = [&](const Text&) { ++closed; };
    ASSERT_TRUE(peer.c.connect(server.port(), "127.0.0.2"));
    ASSERT_TRUE(peer.c.write(frame_message("first")));
    ASSERT_TRUE(pump_until([&] { return closed == 1; }, 60000));
    pump_until([] { return false; }, 200);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(later, 0) << "requests handled for a peer that had gone";
  }
}

// A peer that is not read (its arrivals wait for a busy handler) and then
// ends its sending is read no further than before: what it sent past its
// budget stays in the kernel until its arrivals are handled. It may still
// be waiting for its answers, so they all come in the end.
TEST(ArrivalBudget, APausedPeerThatEndsItsSendingIsNotReadPastItsBudget) {
  test_app();
  TcpServer server{kTestCap};
  server.set_arrival_budgets(test_arrival_budgets());
  ASSERT_TRUE(server.listen(0));
  Flooder peer("what is playing");
  const size_t kSent = 3u << 20;  // wire bytes, about 12 MiB of arrivals as counted
  long handled = 0, read_while_held = -1;
  size_t expected = 0;
  server.on_data_arrived = [&](const Bytes& m, const Text& from) {
    ++handled;
    if (m != "first") return;
    // As much as the server's kernel takes in whole, so that the end of
    // sending reaches it while it does not read.
    pump_until([&] {
      peer.top_up(kSent);
      return unsent_bytes(peer.c.fd) == 0 && peer.written == kSent;
    }, 5000);
    expected = peer.written / frame_message("what is playing").size();
    peer.c.end_sending();
    wait_ms(300);
    const int fd = server_end_of(peer.c.fd, server.port());
    ASSERT_GE(fd, 0);
    read_while_held = long(peer.written) - unread_bytes(fd) - unsent_bytes(peer.c.fd);
    server.send(from, "done");
  };
  ASSERT_TRUE(peer.c.connect(server.port(), "127.0.0.2"));
  // The kernel reads far ahead for this connection (as it may once it has
  // seen the server read fast): the peer's end comes in while unread.
  ASSERT_TRUE(pump_until([&] { return server_end_of(peer.c.fd, server.port()) >= 0; }));
  const int far = 16 << 20;
  const int server_fd = server_end_of(peer.c.fd, server.port());
  ASSERT_EQ(::setsockopt(server_fd, SOL_SOCKET, SO_RCVBUFFORCE, &far, sizeof far), 0) << "needs root";
  ASSERT_TRUE(peer.c.write(frame_message("first")));
  peer.written = 0;
  ASSERT_TRUE(pump_until([&] { return read_while_held >= 0; }, 60000));
  // Its budget of 1 MiB counts each arrival's bookkeeping too: fewer bytes
  // on the wire, and one read of 64 KiB past it.
  EXPECT_LT(read_while_held, long(1088) << 10) << "bytes read from a peer over its 1 MiB budget, of "
                                                << peer.written;
  EXPECT_TRUE(pump_until([&] { return handled == long(expected) + 1; }, 60000))
      << handled << " of " << expected + 1 << " handled";
}

}  // namespace
}  // namespace hall
