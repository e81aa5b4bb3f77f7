#pragma once
// Helpers for tests over real TCP on 127.0.0.1.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <functional>

#include "platform/net/framer.h"
#include "platform/net/tcp_server.h"
#include "platform/text/text.h"

namespace hall {

inline QCoreApplication& test_app() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` holds or the time is up.
inline bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

inline const Text kLocalhost = Text::from_gbk("127.0.0.1");

// These tests' own numbers: the largest message their servers take, and
// what replies may hold (a connection 16 MiB behind, a client 32 MiB, all
// 64 MiB). A café's are hallserver's to choose (server/core/port_settings.h).
constexpr uint32_t kTestCap = 64 * 1024;
inline TcpServer::Budgets test_reply_budgets() {
  TcpServer::Budgets b;
  b.per_connection = 16u << 20;
  b.per_client = 32u << 20;
  b.in_all = 64u << 20;
  return b;
}

// What these tests' servers read ahead of their handlers: 1 MiB of one
// connection, 16 MiB of all of a port's.
inline TcpServer::ArrivalBudgets test_arrival_budgets() {
  TcpServer::ArrivalBudgets b;
  b.per_connection = 1u << 20;
  b.per_port = 16u << 20;
  return b;
}

// A bare socket that writes whatever a test wants, framed or not.
struct RawPeer {
  QTcpSocket socket;
  // `from`: a loopback address to act as another PC ("127.0.0.2").
  bool connect(int port, const char* from = nullptr) {
    if (from && !socket.bind(QHostAddress(QString::fromLatin1(from)))) return false;
    socket.connectToHost("127.0.0.1", quint16(port));
    return socket.waitForConnected(3000);
  }
  void write(const Bytes& b) {
    socket.write(b.data(), qint64(b.size()));
    socket.flush();
  }
  bool closed_by_server() { return socket.state() == QAbstractSocket::UnconnectedState; }
};

}  // namespace hall
