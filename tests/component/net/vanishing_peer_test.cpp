// Peers that go while their own handler is still working for them, boxes
// opened by an arrival handler, clients taking turns, and the limits that
// keep a few peers from shutting a channel for everyone.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "loopback.h"
#include "platform/events/dispatch.h"
#include "platform/events/program_life.h"
#include "platform/net/tcp_client.h"
#include "platform/net/tcp_server.h"

namespace hall {
namespace {

class Peers : public testing::Test {
 protected:
  void SetUp() override {
    test_app();
    ASSERT_TRUE(server.listen(0));
  }
  std::unique_ptr<TcpClient> client(std::vector<Bytes>* inbox) {
    auto c = std::make_unique<TcpClient>();
    EXPECT_TRUE(c->connect(kLocalhost, server.port()));
    c->on_data_arrived = [inbox](const Bytes& m) {
      if (inbox) inbox->push_back(m);
    };
    return c;
  }
  // Runs the event loop as a program does (exec, not processEvents) until
  // `done` holds or the time is up.
  static bool run_loop_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (done()) loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
  }
  // What a message box runs while it is open, until `closed` holds.
  static void box_open_until(const std::function<bool()>& closed) {
    ModalScope box;
    pump_until(closed, 5000);
  }

  TcpServer server{kTestCap};
};

// The handler waits (an announcement between its clips); its client
// closes meanwhile; the handler then sends to it. A close is not told from
// a peer that only ended its sending, so the first send may still go out;
// the reset it brings back ends the connection (however long the kernel
// takes on a busy machine), and the second finds it gone.
TEST_F(Peers, AClientThatClosesWhileItsHandlerWaitsIsSentToWithoutHarm) {
  int handled = 0, sent_ok = 0;
  RawPeer* current = nullptr;
  server.on_data_arrived = [&](const Bytes&, const Text& peer) {
    QTimer::singleShot(10, [&] { current->socket.abort(); });
    wait_ms(60);
    server.send(peer, "您的歌曲");
    for (int waited = 0; server.connected(peer) && waited < 3000; waited += 5) wait_ms(5);
    sent_ok += server.send(peer, "again") ? 1 : 0;
    ++handled;
  };
  for (int i = 0; i < 50; ++i) {
    RawPeer p;
    current = &p;
    ASSERT_TRUE(p.connect(server.port()));
    p.write(frame_message("点播"));
    ASSERT_TRUE(run_loop_until([&] { return handled == i + 1; })) << "try " << i;
  }
  EXPECT_EQ(sent_ok, 0);  // the peers really were gone when sent to
  std::vector<Bytes> inbox;
  server.on_data_arrived = [&](const Bytes& m, const Text& peer) { server.send(peer, m); };
  auto next = client(&inbox);
  next->send("next");
  EXPECT_TRUE(pump_until([&] { return inbox.size() == 1; }));
}

TEST_F(Peers, AServerThatClosesWhileTheClientsHandlerWaitsIsSentToWithoutHarm) {
  std::vector<Text> peers;
  server.on_client_connected = [&](const Text& p) { peers.push_back(p); };
  for (int i = 0; i < 50; ++i) {
    TcpClient c;
    int handled = 0, gone = 0;
    c.on_data_arrived = [&](const Bytes&) {
      wait_ms(40);
      c.send("answer");
      ++handled;
    };
    c.on_disconnected = [&] { ++gone; };
    ASSERT_TRUE(c.connect(kLocalhost, server.port()));
    ASSERT_TRUE(pump_until([&] { return peers.size() == size_t(i + 1); }));
    server.send(peers.back(), "prompt");
    QTimer::singleShot(10, [&] { server.close(); });
    ASSERT_TRUE(run_loop_until([&] { return handled == 1 && gone == 1; })) << "try " << i;
    ASSERT_TRUE(server.listen(0));
  }
}

// A box opened by an arrival handler holds no later arrival of that same
// connection.
TEST_F(Peers, ABoxOpenedByAnArrivalHandlerLetsTheSameClientsNextArrivalIn) {
  std::string log;
  auto c = client(nullptr);
  server.on_data_arrived = [&](const Bytes& m, const Text&) {
    log += m + " ";
    if (m != "first") return;
    QTimer::singleShot(50, [&] { c->send("second"); });
    box_open_until([&] { return log.find("second") != std::string::npos; });
    log += "closed ";
  };
  c->send("first");
  ASSERT_TRUE(pump_until([&] { return log.find("closed") != std::string::npos; }, 8000));
  EXPECT_EQ(log, "first second closed ");
}

TEST_F(Peers, ABoxOpenedByAClientsArrivalHandlerLetsTheNextArrivalIn) {
  std::vector<Text> peers;
  server.on_client_connected = [&](const Text& p) { peers.push_back(p); };
  TcpClient c;
  std::string log;
  c.on_data_arrived = [&](const Bytes& m) {
    log += m + " ";
    if (m != "申请成功") return;
    QTimer::singleShot(50, [&] { server.send(peers[0], "播放列表"); });
    box_open_until([&] { return log.find("播放列表") != std::string::npos; });
    log += "ok ";
  };
  ASSERT_TRUE(c.connect(kLocalhost, server.port()));
  ASSERT_TRUE(pump_until([&] { return peers.size() == 1; }));
  server.send(peers[0], "申请成功");
  ASSERT_TRUE(pump_until([&] { return log.find("ok") != std::string::npos; }, 8000));
  EXPECT_EQ(log, "申请成功 播放列表 ok ");
}

// One client's backlog does not keep another client waiting behind it.
// While a handler of `server` holds the thread, `backlog` sends 300
// arrivals and `send_b` one more 150 ms later; what `order` gets once the
// handler returns.
void hold_behind_backlog(TcpServer& server, TcpClient& backlog, TcpClient& holder,
                         std::function<void()> send_b, std::vector<std::string>& order) {
  server.on_data_arrived = [&backlog, &order, send_b](const Bytes& m, const Text&) {
    if (m == "hold") {
      // Everything below queues meanwhile: the backlog first, then b.
      for (int i = 0; i < 300; ++i) backlog.send("a" + std::to_string(i));
      QTimer::singleShot(150, send_b);
      wait_ms(400);
      return;
    }
    order.push_back(m);
  };
  holder.send("hold");
}

size_t position_of(const std::vector<std::string>& order, const std::string& m) {
  size_t at = 0;
  while (order[at] != m) ++at;
  return at;
}

TEST_F(Peers, ClientsTakeTurnsWhileABacklogWaits) {
  std::vector<std::string> order;
  auto a = client(nullptr);
  auto b = client(nullptr);
  auto c = client(nullptr);
  hold_behind_backlog(server, *a, *c, [&] { b->send("b"); }, order);
  ASSERT_TRUE(pump_until([&] { return order.size() == 301; }, 10000)) << order.size();
  size_t b_at = position_of(order, "b");
  EXPECT_LE(b_at, 3u) << "the other client waited behind " << b_at << " arrivals";
  for (size_t i = 0, next = 0; i < order.size(); ++i) {
    if (order[i][0] == 'a') {
      EXPECT_EQ(order[i], "a" + std::to_string(next++));
    }
  }
}

// The round is one for every server of the program: a backlog on one port
// does not keep a client of another port waiting behind it.
TEST_F(Peers, ABacklogOnOnePortDoesNotHoldAnotherPort) {
  TcpServer other{kTestCap};
  ASSERT_TRUE(other.listen(0));
  std::vector<std::string> order;
  auto a = client(nullptr);
  auto c = client(nullptr);
  TcpClient b;
  ASSERT_TRUE(b.connect(kLocalhost, other.port()));
  other.on_data_arrived = [&](const Bytes& m, const Text&) { order.push_back(m); };
  hold_behind_backlog(server, *a, *c, [&] { b.send("b"); }, order);
  ASSERT_TRUE(pump_until([&] { return order.size() == 301; }, 10000)) << order.size();
  size_t b_at = position_of(order, "b");
  EXPECT_LE(b_at, 3u) << "the other port's client waited behind " << b_at << " arrivals";
}

// A backlog read in one go (a client that pipelines hundreds of requests)
// still lets another client's later request in long before its end.
TEST_F(Peers, APipelinedBacklogLetsALaterClientIn) {
  std::vector<std::string> order;
  server.on_data_arrived = [&](const Bytes& m, const Text&) {
    order.push_back(m);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a handler's own work
  };
  RawPeer a;
  ASSERT_TRUE(a.connect(server.port()));
  auto b = client(nullptr);
  ASSERT_TRUE(pump_until([&] { return server.connection_count() == 2; }));
  Bytes burst;
  for (int i = 0; i < 300; ++i) burst += frame_message("a" + std::to_string(i));
  a.write(burst);
  QTimer::singleShot(60, [&] { b->send("b"); });
  ASSERT_TRUE(pump_until([&] { return order.size() == 301; }, 10000)) << order.size();
  size_t b_at = 0;
  while (order[b_at] != "b") ++b_at;
  EXPECT_LT(b_at, 100u) << "the later client waited behind " << b_at << " arrivals";
}

TEST_F(Peers, OneAddressCannotTakeEveryPlace) {
  server.set_max_connections_per_client(3);
  std::vector<std::unique_ptr<RawPeer>> held(4);
  for (auto& p : held) {
    p = std::make_unique<RawPeer>();
    ASSERT_TRUE(p->connect(server.port()));
  }
  EXPECT_TRUE(pump_until([&] { return held[3]->closed_by_server(); }, 3000));
  EXPECT_EQ(server.connection_count(), 3u);
  EXPECT_FALSE(held[0]->closed_by_server());
  held[0]->socket.abort();  // a place comes free
  ASSERT_TRUE(pump_until([&] { return server.connection_count() == 2; }));
  std::vector<Bytes> inbox;
  server.on_data_arrived = [&](const Bytes& m, const Text& peer) { server.send(peer, m); };
  auto c = client(&inbox);
  c->send("served");
  EXPECT_TRUE(pump_until([&] { return inbox.size() == 1; }));
}

}  // namespace
}  // namespace hall

#include <QtGlobal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hall {
namespace {

std::string* g_qt_warnings = nullptr;

void keep_warning(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (g_qt_warnings) *g_qt_warnings += text.toStdString() + "\n";
}

// A customer PC switched off mid-message resets its connection: the server
// drops it without a word from Qt on stderr.
TEST_F(Peers, AResetPeerIsDroppedQuietly) {
  std::string warnings;
  g_qt_warnings = &warnings;
  QtMessageHandler before = qInstallMessageHandler(keep_warning);
  int closed = 0;
  server.on_client_disconnected = [&](const Text&) { ++closed; };
  for (int i = 0; i < 5; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(server.port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::write(fd, "\x00\x00\x00\x10half", 8), 8);
    pump_until([] { return false; }, 30);
    linger hard{1, 0};  // close with a reset
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
  }
  EXPECT_TRUE(pump_until([&] { return closed == 5; }));
  qInstallMessageHandler(before);
  g_qt_warnings = nullptr;
  EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace hall
