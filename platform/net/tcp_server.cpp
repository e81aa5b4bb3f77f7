#include "platform/net/tcp_server.h"

#include <QTcpServer>
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/net/framed_socket.h"

namespace hall {
namespace {

// Arrivals waiting for their handler (say during a long announcement)
// beyond these stop the reading from a client until they are handled: one
// client's flood, or all clients' together, cost no more memory than this.
constexpr size_t kMaxQueuedBytes = 1u << 20;       // per client
constexpr size_t kMaxQueuedTotal = 16u << 20;      // all clients
constexpr size_t kQueueOverhead = 64;              // per queued arrival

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
  size_t total_queued = 0;
  std::set<Text> paused;  // peers not read until their arrivals are handled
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
    paused.clear();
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
    const size_t cost = message.size() + kQueueOverhead;
    c.queued_bytes += cost;
    total_queued += cost;
    if (c.queued_bytes > kMaxQueuedBytes || total_queued > kMaxQueuedTotal) {
      c.socket->set_paused(true);
      paused.insert(peer);
    }
    deliver([alive = alive, peer, cost, message = std::move(message)] {
      Impl* self = *alive;
      if (!self) return;
      self->handled(peer, cost);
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

  void handled(const Text& peer, size_t cost) {
    total_queued -= std::min(cost, total_queued);
    auto it = connections.find(peer);
    if (it != connections.end()) it->second.queued_bytes -= std::min(cost, it->second.queued_bytes);
    if (paused.empty() || total_queued > kMaxQueuedTotal / 2) return;
    // Resuming reads at once and may queue more: pick the peers first.
    std::vector<Text> resume;
    for (const Text& p : paused) {
      auto c = connections.find(p);
      if (c == connections.end() || c->second.queued_bytes <= kMaxQueuedBytes / 2) resume.push_back(p);
    }
    for (const Text& p : resume) {
      paused.erase(p);
      auto c = connections.find(p);
      if (c != connections.end()) c->second.socket->set_paused(false);
    }
  }

  void dropped(const Text& peer) {
    auto it = connections.find(peer);
    if (it == connections.end()) return;
    it->second.socket->deleteLater();
    connections.erase(it);
    paused.erase(peer);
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
