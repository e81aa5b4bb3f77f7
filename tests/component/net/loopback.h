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

// Reply budgets as a café's server sets them (server/core/reply_budgets.h).
inline TcpServer::Budgets reply_budgets() {
  TcpServer::Budgets b;
  b.per_connection = 16u << 20;
  b.per_client = 32u << 20;
  b.in_all = 256u << 20;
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
