#include "platform/net/tcp_server.h"

#include <QTcpServer>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/events/dispatch.h"
#include "platform/net/framed_socket.h"

namespace hall {
namespace {

// Arrivals of one client waiting for their handler beyond this stop the
// reading from that client until they are handled (a flood during a long
// handler costs no memory).
constexpr size_t kMaxQueuedBytes = 1u << 20;

struct Connection {
  FramedSocket* socket;
  size_t queued_bytes = 0;
};

}  // namespace

struct TcpServer::Impl {
  TcpServer* owner;
  uint32_t cap;
  size_t max_connections = 1000;
  std::unique_ptr<QTcpServer> listener;
  std::map<Text, Connection> connections;
  // Handlers queued in `deliver` hold this, never the server itself.
  std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);

  ~Impl() {
    *alive = nullptr;
    close_all();
  }

  void close_all() {
    listener.reset();
    for (auto& [peer, c] : connections) {
      c.socket->on_message = nullptr;
      c.socket->on_closed = nullptr;
      c.socket->close();
      c.socket->deleteLater();
    }
    connections.clear();
  }

  void accept_pending() {
    while (listener && listener->hasPendingConnections()) {
      QTcpSocket* raw = listener->nextPendingConnection();
      if (connections.size() >= max_connections) {
        raw->abort();
        raw->deleteLater();
        continue;
      }
      auto* fs = new FramedSocket(raw, cap);
      const Text peer = fs->peer();
      if (peer.empty() || connections.count(peer)) {  // gone already
        fs->close();
        fs->deleteLater();
        continue;
      }
      connections[peer] = Connection{fs};
      fs->on_message = [this, peer](Bytes message) { arrived(peer, std::move(message)); };
      fs->on_closed = [this, peer] { dropped(peer); };
      deliver([alive = alive, peer] {
        Impl* self = *alive;
        if (!self) return;
        auto handler = self->owner->on_client_connected;
        if (handler) handler(peer);
      });
    }
  }

  void arrived(const Text& peer, Bytes message) {
    Connection& c = connections.at(peer);
    c.queued_bytes += message.size() + 64;
    if (c.queued_bytes > kMaxQueuedBytes) c.socket->set_paused(true);
    deliver([alive = alive, peer, message = std::move(message)] {
      Impl* self = *alive;
      if (!self) return;
      self->handled(peer, message.size() + 64);
      TcpServer& s = *self->owner;
      auto handler = s.on_data_arrived;
      // A handler opened by a modal dialog inside this one has its own arrival.
      Bytes outer_data = std::exchange(s.current_data_, message);
      Text outer_peer = std::exchange(s.current_peer_, peer);
      try {
        if (handler) handler(message, peer);
      } catch (...) {
      }
      if (!*alive) return;
      s.current_data_ = std::move(outer_data);
      s.current_peer_ = std::move(outer_peer);
    });
  }

  void handled(const Text& peer, size_t bytes) {
    auto it = connections.find(peer);
    if (it == connections.end()) return;
    it->second.queued_bytes -= std::min(bytes, it->second.queued_bytes);
    if (it->second.queued_bytes <= kMaxQueuedBytes / 2) it->second.socket->set_paused(false);
  }

  void dropped(const Text& peer) {
    auto it = connections.find(peer);
    if (it == connections.end()) return;
    it->second.socket->deleteLater();
    connections.erase(it);
    deliver([alive = alive, peer] {
      Impl* self = *alive;
      if (!self) return;
      auto handler = self->owner->on_client_disconnected;
      if (handler) handler(peer);
    });
  }
};

TcpServer::TcpServer(uint32_t receive_cap) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->cap = receive_cap;
}

TcpServer::~TcpServer() = default;

bool TcpServer::listen(int port) {
  close();
  if (port < 0 || port > 65535) return false;
  auto listener = std::make_unique<QTcpServer>();
  if (!listener->listen(QHostAddress::Any, quint16(port))) return false;
  QObject::connect(listener.get(), &QTcpServer::newConnection, [impl = impl_.get()] {
    impl->accept_pending();
  });
  impl_->listener = std::move(listener);
  return true;
}

void TcpServer::close() { impl_->close_all(); }

bool TcpServer::listening() const { return impl_->listener && impl_->listener->isListening(); }

int TcpServer::port() const { return listening() ? impl_->listener->serverPort() : 0; }

bool TcpServer::send(const Text& peer, const Bytes& message) {
  auto it = impl_->connections.find(peer);
  if (it == impl_->connections.end()) return false;
  return it->second.socket->send(message);  // a peer dropped here ends via on_closed
}

size_t TcpServer::connection_count() const { return impl_->connections.size(); }

void TcpServer::set_max_connections(size_t n) { impl_->max_connections = n; }

}  // namespace hall
