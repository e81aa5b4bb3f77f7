// The TCP server and client over real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "loopback.h"
#include "platform/events/program_life.h"
#include "platform/net/host_name.h"
#include "platform/net/tcp_client.h"
#include "platform/net/tcp_server.h"
#include "tests/support/raw_client.h"

namespace hall {
namespace {

// A server that echoes every message back to its sender, prefixed.
class Loopback : public testing::Test {
 protected:
  // The server listens on port 0, so the system picks a free port; `port` is read only after a
  // successful listen. Both budget setters run before `listen`. The arrival handler also checks
  // that `server.data()` and `server.peer()` match its own arguments while it runs. It echoes at
  // most the first 64 bytes after "echo:". For example, a 1000-byte message of 'z' gets "echo:"
  // plus 64 'z', so even a cap-sized arrival gets a short reply.
  void SetUp() override {
    test_app();
    server.set_budgets(test_reply_budgets());
    server.set_arrival_budgets(test_arrival_budgets());
    ASSERT_TRUE(server.listen(0));
    port = server.port();
    server.on_client_connected = [this](const Text& peer) { connected.push_back(peer); };
    server.on_data_arrived = [this](const Bytes& m, const Text& peer) {
      arrivals.push_back(m);
      EXPECT_EQ(server.data(), m);
      EXPECT_EQ(server.peer(), peer);
      server.send(peer, "echo:" + m.substr(0, 64));
    };
  }

  // Uses EXPECT_TRUE rather than ASSERT_TRUE because a gtest ASSERT can only be used in a function
  // returning void. The caller owns `inbox`, and it must outlive the returned client.
  std::unique_ptr<TcpClient> client(std::vector<Bytes>* inbox) {
    auto c = std::make_unique<TcpClient>();
    EXPECT_TRUE(c->connect(kLocalhost, port));
    c->on_data_arrived = [inbox](const Bytes& m) { inbox->push_back(m); };
    return c;
  }

  // Built with kTestCap, the largest message the server takes;
  // OneSendArrivesAsOneMessageOfAnySizeUpToTheCap sends one of exactly this size.
  TcpServer server{kTestCap};
  int port = 0;
  // Peer texts, in the order `on_client_connected` reports them; tests use them as the first
  // argument of `server.send`.
  std::vector<Text> connected;
  std::vector<Bytes> arrivals;
};

// The empty message and the one of exactly kTestCap bytes test both framing bounds. Each send must
// arrive as one separate message, in order, so `arrivals` equals `sent`.
TEST_F(Loopback, OneSendArrivesAsOneMessageOfAnySizeUpToTheCap) {
  std::vector<Bytes> inbox;
  auto c = client(&inbox);
  const std::vector<Bytes> sent = {Bytes(1, 'x'), Bytes(), Bytes(kTestCap, 'y'),
                                   Bytes(1000, 'z')};
  for (const Bytes& m : sent) ASSERT_TRUE(c->send(m));
  ASSERT_TRUE(pump_until([&] { return inbox.size() == sent.size(); }));
  EXPECT_EQ(arrivals, sent);
  EXPECT_EQ(inbox[0], "echo:x");
  ASSERT_EQ(connected.size(), 1u);
  // `rfind` starting from position 0 can only match at index 0, so this is a prefix test on the
  // peer text.
  EXPECT_EQ(connected[0].gbk().rfind("127.0.0.1:", 0), 0u) << connected[0];
}

// Waits for the connect event first, because `server.send` needs the peer text that
// `on_client_connected` records.
TEST_F(Loopback, ALargeServerMessageReachesTheClientWhole) {
  std::vector<Bytes> inbox;
  auto c = client(&inbox);
  ASSERT_TRUE(pump_until([&] { return !connected.empty(); }));
  // 10u << 20 bytes is 10 MiB, filled from a fixed seed so every run sends the same bytes.
  Bytes picture(10u << 20, '\0');
  std::mt19937 rng(3);
  for (char& b : picture) b = char(rng());
  // The kernel takes part of the picture at once; what follows it waits.
  ASSERT_TRUE(server.send(connected[0], picture));
  // "after" is queued behind whatever part of the picture the kernel has not yet taken, so its
  // arriving second shows that the order is kept.
  ASSERT_TRUE(server.send(connected[0], "after"));
  ASSERT_TRUE(pump_until([&] { return inbox.size() == 2; }));
  // EXPECT_TRUE on the comparison keeps a failure from printing both 10 MiB buffers.
  EXPECT_TRUE(inbox[0] == picture);
  EXPECT_EQ(inbox[1], "after");
}

TEST_F(Loopback, RepliesReachOnlyTheSender) {
  std::vector<Bytes> inbox_a, inbox_b;
  auto a = client(&inbox_a);
  auto b = client(&inbox_b);
  ASSERT_TRUE(a->send("from a"));
  ASSERT_TRUE(b->send("from b"));
  // Each client must get exactly its own echo; the wait below gives any stray reply time to land
  // before the check.
  ASSERT_TRUE(pump_until([&] { return inbox_a.size() + inbox_b.size() == 2; }));
  pump_until([] { return false; }, 50);  // nothing else comes
  EXPECT_EQ(inbox_a, std::vector<Bytes>{"echo:from a"});
  EXPECT_EQ(inbox_b, std::vector<Bytes>{"echo:from b"});
}

// `client(nullptr)` builds a client with no inbox; `reset` destroys it, and the drop to zero
// connections shows the server noticed the close.
TEST_F(Loopback, AVanishedPeerDoesNotStopTheServer) {
  std::vector<Bytes> inbox;
  auto gone = client(nullptr);
  ASSERT_TRUE(pump_until([&] { return connected.size() == 1; }));
  const Text gone_peer = connected[0];
  gone.reset();
  ASSERT_TRUE(pump_until([&] { return server.connection_count() == 0; }));
  // Sending to the old peer text must fail, and a fresh client must still be served afterwards.
  EXPECT_FALSE(server.send(gone_peer, "anyone?"));  // nothing, no crash

  auto stays = client(&inbox);
  ASSERT_TRUE(stays->send("still there"));
  ASSERT_TRUE(pump_until([&] { return inbox.size() == 1; }));
}

TEST_F(Loopback, TheClientHearsWhenTheServerGoes) {
  std::vector<Bytes> inbox;
  auto c = client(&inbox);
  bool disconnected = false;
  c->on_disconnected = [&] { disconnected = true; };
  ASSERT_TRUE(pump_until([&] { return connected.size() == 1; }));
  server.send(connected[0], "last words");
  // Waits for "last words" to arrive before closing, so the close comes after delivery; the count
  // checked afterwards shows nothing else came.
  pump_until([&] { return !inbox.empty(); });
  server.close();
  ASSERT_TRUE(pump_until([&] { return disconnected; }));
  EXPECT_EQ(inbox.size(), 1u);
  // After the server goes, the client reports itself unconnected and refuses to send.
  EXPECT_FALSE(c->connected());
  EXPECT_FALSE(c->send("x"));
}

// A client that resets its connection and at once connects again from the
// same address and port is a new connection, served like any other, even
// while the handler of the old one's last message still runs.
TEST_F(Loopback, AClientBackFromTheSamePortAfterAResetIsANewConnection) {
  // The reset and the reconnect both happen inside the handler for "first", so the server sees the
  // old close and the new connection while that handler still runs.
  RawClient first, again;
  ASSERT_TRUE(first.connect(port));
  std::vector<Text> closed;
  server.on_client_disconnected = [&](const Text& peer) { closed.push_back(peer); };
  server.on_data_arrived = [&](const Bytes& m, const Text& peer) {
    arrivals.push_back(m);
    server.send(peer, "echo:" + m);
    if (m != "first") return;
    const int local_port = first.local_port();
    first.reset();
    ASSERT_TRUE(again.connect(port, "127.0.0.1", 0, local_port));
    ASSERT_TRUE(again.write(frame_message("again")));
    pump_until([] { return false; }, 300);  // the server sees both meanwhile
  };
  ASSERT_TRUE(first.write(frame_message("first")));
  Bytes reply;
  // The predicate pumps the raw client, and it succeeds only once a reply can be taken into
  // `reply`.
  ASSERT_TRUE(pump_until([&] { return again.pump() && again.take(reply); })) << arrivals.size() << " arrivals";
  EXPECT_EQ(reply, "echo:again");
  ASSERT_EQ(connected.size(), 2u);
  // Both connections come from the same address and port, so `connected` holds the same text
  // twice.
  EXPECT_EQ(connected[0], connected[1]);  // one address text, two connections
  ASSERT_TRUE(pump_until([&] { return closed.size() == 1; }));
  // Exactly one close is reported, for the reset connection, and one connection remains: the new
  // one.
  EXPECT_EQ(server.connection_count(), 1u);
  // The old one's close changed nothing for the new one.
  ASSERT_TRUE(again.write(frame_message("later")));
  ASSERT_TRUE(pump_until([&] { return again.pump() && again.take(reply); }));
  EXPECT_EQ(reply, "echo:later");
}

// Only a disconnect the client does not start itself raises `on_disconnected`; the 50 ms pump
// gives a wrong event time to show.
TEST_F(Loopback, AClientsOwnDisconnectIsNoDisconnectEvent) {
  std::vector<Bytes> inbox;
  auto c = client(&inbox);
  bool disconnected = false;
  c->on_disconnected = [&] { disconnected = true; };
  c->disconnect();
  pump_until([] { return false; }, 50);
  EXPECT_FALSE(disconnected);
}

// A second listen on a port already in use must fail. The probe takes a free port and then closes
// it, so no one listens there when the client tries it.
TEST_F(Loopback, ConnectFailsOnAPortNobodyListensOnAndATakenPortCannotBeListenedOn) {
  TcpServer second{kTestCap};
  EXPECT_FALSE(second.listen(port));
  TcpServer probe{kTestCap};
  ASSERT_TRUE(probe.listen(0));
  const int free_port = probe.port();
  probe.close();
  TcpClient c;
  EXPECT_FALSE(c.connect(kLocalhost, free_port, 2000));
  // A name under the reserved .invalid top-level domain never resolves, so this connect fails by
  // lookup rather than by refusal.
  EXPECT_FALSE(c.connect(Text::from_gbk("no-such-host.invalid"), port, 2000));
}

// Hostile or broken peers: each is dropped or ignored and the server goes
// on serving a well-behaved client.
TEST_F(Loopback, BadPeersAreDroppedAndTheOthersServed) {
  // The noise comes from a fixed seed, so every run sends the same bytes.
  std::mt19937 rng(11);
  Bytes noise(4096, '\0');
  for (char& b : noise) b = char(rng());
  struct Case {
    const char* what;
    Bytes bytes;
    bool dropped;
  } cases[] = {
      {"length 0xFFFFFFFF", Bytes("\xFF\xFF\xFF\xFF", 4), true},
      {"one byte over the cap", Bytes("\x00\x01\x00\x01", 4), true},
      {"random bytes", noise, true},
      {"half a frame, then gone", Bytes("\x00\x00\x00\x10half", 8), false},
  };
  for (Case& c : cases) {
    RawPeer bad;
    ASSERT_TRUE(bad.connect(port)) << c.what;
    bad.write(c.bytes);
    // Cases marked dropped must see the server close within 3 s. The half-frame case is not closed
    // by the server; it only gets 30 ms to be read. Each raw peer is then aborted, and `arrivals`
    // must stay empty: no partial or bad frame reaches the handler.
    if (c.dropped)
      EXPECT_TRUE(pump_until([&] { return bad.closed_by_server(); }, 3000)) << c.what;
    else
      pump_until([] { return false; }, 30);
    bad.socket.abort();
  }
  ASSERT_TRUE(pump_until([&] { return server.connection_count() == 0; }));
  EXPECT_TRUE(arrivals.empty());
  std::vector<Bytes> inbox;
  auto good = client(&inbox);
  ASSERT_TRUE(good->send("hello"));
  ASSERT_TRUE(pump_until([&] { return inbox.size() == 1; }));
}

TEST_F(Loopback, APeerThatNeverReadsIsDroppedBeforeItCostsMuchMemory) {
  RawPeer sleeper;  // never reads
  // Limiting Qt's read buffer to one byte stops the client draining the socket. The kernel buffers
  // fill, and the server's unsent data grows.
  sleeper.socket.setReadBufferSize(1);  // nor does Qt for it
  ASSERT_TRUE(sleeper.connect(port));
  ASSERT_TRUE(pump_until([&] { return connected.size() == 1; }));
  const Bytes chunk(1u << 20, 's');
  int sent = 0;
  // Sends 1 MiB chunks until `send` fails, which means the server dropped the peer, or until 200
  // have gone. `processEvents` lets the server flush and judge the backlog between chunks.
  while (sent < 200 && server.send(connected[0], chunk)) {
    ++sent;
    QCoreApplication::processEvents();
  }
  EXPECT_LT(sent, 200);  // dropped once about 48 MiB wait unsent
  EXPECT_GT(sent, 8);
  std::vector<Bytes> inbox;
  auto good = client(&inbox);
  ASSERT_TRUE(good->send("served"));
  ASSERT_TRUE(pump_until([&] { return inbox.size() == 1; }));
}

TEST_F(Loopback, AFloodDuringALongHandlerArrivesWholeAndInOrder) {
  // The first arrival pauses; meanwhile two clients send far more than
  // the server lets wait for handlers, so their reading stops and resumes.
  std::vector<Bytes> inbox;
  // The first arrival waits 300 ms. Meanwhile 400 messages of just over 20000 bytes per client
  // pile up.
  auto a = client(&inbox);
  auto b = client(&inbox);
  std::vector<std::pair<Text, Bytes>> got;
  server.on_data_arrived = [&](const Bytes& m, const Text& peer) {
    if (got.empty()) wait_ms(300);
    got.emplace_back(peer, m);
  };
  const int n = 400;
  for (int i = 0; i < n; ++i) {
    a->send("a" + std::to_string(i) + Bytes(20000, 'x'));
    b->send("b" + std::to_string(i) + Bytes(20000, 'y'));
  }
  ASSERT_TRUE(pump_until([&] { return got.size() == 2u * n; }, 20000)) << got.size();
  int next_a = 0, next_b = 0;
  // `m[0]` picks the sender's counter, and cutting off the 20000 padding bytes leaves the tag. For
  // example, "a17" plus 20000 'x' must come while `next_a` is 17, so each sender's messages arrive
  // in order with none lost.
  for (auto& [peer, m] : got) {
    int& next = m[0] == 'a' ? next_a : next_b;
    EXPECT_EQ(m.substr(0, m.size() - 20000), Bytes(1, m[0]) + std::to_string(next));
    ++next;
  }
  EXPECT_EQ(next_a, n);
  EXPECT_EQ(next_b, n);
}

// The peer is not read while its arrivals wait for a long handler, and
// closes meanwhile: what it sent still comes, in order, then its close.
TEST_F(Loopback, APeerThatClosesWhileNotBeingReadHasItsMessagesThenItsClose) {
  // `got_when_closed` is taken when the close is reported; for it to equal n, every message must
  // have been handled before the close.
  std::vector<Bytes> got;
  bool closed = false;
  size_t got_when_closed = 0;
  server.on_data_arrived = [&](const Bytes& m, const Text&) {
    if (got.empty()) wait_ms(300);
    got.push_back(m);
  };
  server.on_client_disconnected = [&](const Text&) {
    closed = true;
    got_when_closed = got.size();
  };
  RawPeer peer;
  ASSERT_TRUE(peer.connect(port));
  const int n = 200;  // 4 MB: far more than may wait for handlers
  for (int i = 0; i < n; ++i) peer.write(frame_message(std::to_string(i) + Bytes(20000, 'p')));
  peer.socket.disconnectFromHost();  // once everything is written
  ASSERT_TRUE(pump_until([&] { return closed; }, 20000)) << got.size();
  EXPECT_EQ(got_when_closed, size_t(n));
  for (int i = 0; i < int(got.size()); ++i)
    EXPECT_EQ(got[i].substr(0, got[i].size() - 20000), std::to_string(i));
}

TEST_F(Loopback, TwoHundredConnectionsAtOnceAreAllServed) {
  server.set_max_connections_per_client(1000);  // they all come from 127.0.0.1
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < 200; ++i) {
    peers.push_back(std::make_unique<RawPeer>());
    peers.back()->socket.connectToHost("127.0.0.1", quint16(port));
  }
  for (auto& p : peers) {
    // In Qt a read buffer size of 0 means no limit. Each peer writes "hi" once its connection
    // completes.
    p->socket.setReadBufferSize(0);
    QObject::connect(&p->socket, &QTcpSocket::connected, [raw = p.get()] { raw->write(frame_message("hi")); });
  }
  auto replies = [&] {
    size_t n = 0;
    // A peer counts as answered once at least 4 + 7 bytes are waiting on its socket, where 7 is
    // the length of the reply "echo:hi".
    for (auto& p : peers) n += p->socket.bytesAvailable() >= qint64(4 + 7);
    return n;
  };
  ASSERT_TRUE(pump_until([&] { return replies() == peers.size(); }, 15000)) << replies();
  EXPECT_EQ(arrivals.size(), 200u);
  EXPECT_EQ(server.connection_count(), 200u);
}

// The name must be non-empty, with no embedded NUL once converted to GBK.
TEST(LocalHostName, IsThisMachinesName) {
  EXPECT_FALSE(local_host_name().empty());
  EXPECT_EQ(local_host_name().gbk().find('\0'), std::string::npos);
}

}  // namespace
}  // namespace hall
