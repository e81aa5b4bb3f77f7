#include "platform/net/tcp_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/net/connection_limits.h"
#include "platform/net/framed_socket.h"

namespace hall {
namespace {

// Arrivals waiting for their handler (say during a long announcement)
// beyond these stop the reading from a client until they are handled: one
// client's flood, or all clients' together, cost no more memory than this.
constexpr size_t kMaxQueuedBytes = 1u << 20;       // per client
constexpr size_t kMaxQueuedTotal = 16u << 20;      // all clients
constexpr size_t kQueueOverhead = 64;              // per queued arrival
constexpr qint64 kTurnSliceNs = 2'000'000;        // turns taken between two reads

// One event of a connection, waiting for its handler.
struct Event {
  enum Kind { kConnected, kMessage, kClosed } kind;
  Bytes message;
  size_t cost = 0;
};

// A connection's socket and the events it has not had handled yet. The
// entry outlives the socket until its last event (the close) is handled.
struct Connection {
  FramedSocket* socket = nullptr;  // null once the peer has gone
  QString ip;
  std::deque<Event> inbox;
  size_t queued_bytes = 0;
};

}  // namespace

// Every connection of every server of the program takes its turns in one
// round: a backlog on one port never goes ahead of another client's message
// on another port. Each event earns one turn; a turn handles the next event
// of the next connection in the round.
class TurnRound {
 public:
  static TurnRound& shared() {
    static TurnRound* round = new TurnRound;  // lives as long as the event loop
    return *round;
  }

  // A connection of `server` with no event waiting has one now.
  void join(TcpServer::Impl* server, const Text& peer) { round_.emplace_back(server, peer); }
  // One more event waits somewhere: one more turn.
  void add_turn() {
    ++turns_due_;
    post();
  }
  // A server going away takes its connections out of the round.
  void leave(TcpServer::Impl* server) {
    round_.erase(std::remove_if(round_.begin(), round_.end(),
                                [server](const auto& e) { return e.first == server; }),
                 round_.end());
  }

 private:
  // Turns are taken in slices of about 2 ms from one posted event, and the
  // event loop reads every socket between two slices: a backlog read in one
  // go still lets a message that comes meanwhile from another client take
  // its turn, and a thousand quick requests do not cost a thousand polls.
  void post() {
    if (posted_ || turns_due_ == 0) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
          posted_ = false;
          QElapsedTimer slice;
          slice.start();
          while (turns_due_ > 0) {
            --turns_due_;
            // With turns left after this one, the next slice is posted
            // before it runs: a turn may wait or open a box, and the loop
            // inside it must go on with the rest.
            post();
            deliver([this] { take_turn(); });
            if (slice.nsecsElapsed() > kTurnSliceNs) return;
          }
        },
        Qt::QueuedConnection);
  }

  void take_turn();

  std::deque<std::pair<TcpServer::Impl*, Text>> round_;  // connections with events, in turn
  size_t turns_due_ = 0;  // one per event not yet handed to `deliver`
  bool posted_ = false;   // one slice at a time waits in the event loop
};

// Events reach handlers from the event loop, never inside a socket's
// signal: a handler may wait, show a box or send to a peer that has gone,
// and the socket may be deleted meanwhile without harm.
struct TcpServer::Impl {
  TcpServer* owner;
  uint32_t cap;
  size_t max_connections = kMaxConnections;
  size_t max_per_address = kMaxConnectionsPerAddress;
  std::unique_ptr<QTcpServer> listener;
  std::map<Text, Connection> connections;
  std::map<QString, size_t> per_address;  // open sockets per client address
  size_t open_count = 0;
  size_t total_queued = 0;
  std::set<Text> paused;  // peers not read until their arrivals are handled
  // Turns queued in the event loop hold this, never the server itself.
  std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);

  ~Impl() {
    *alive = nullptr;
    close_all();
  }

  void close_all() {
    listener.reset();
    for (auto& [peer, c] : connections) {
      if (!c.socket) continue;
      c.socket->on_message = nullptr;
      c.socket->on_closed = nullptr;
      c.socket->close();
      c.socket->deleteLater();
    }
    connections.clear();
    per_address.clear();
    TurnRound::shared().leave(this);
    paused.clear();
    open_count = 0;
    total_queued = 0;
  }

  void accept_pending() {
    while (listener && listener->hasPendingConnections()) {
      QTcpSocket* raw = listener->nextPendingConnection();
      const QString ip = host_text(raw->peerAddress());
      if (open_count >= max_connections || per_address[ip] >= max_per_address) {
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
      Connection& c = connections[peer];
      c.socket = fs;
      c.ip = ip;
      ++per_address[ip];
      ++open_count;
      fs->on_message = [this, peer](Bytes message) { arrived(peer, std::move(message)); };
      fs->on_closed = [this, peer] { dropped(peer); };
      post(peer, Event{Event::kConnected, {}, 0});
    }
  }

  void post(const Text& peer, Event e) {
    std::deque<Event>& inbox = connections.at(peer).inbox;
    if (inbox.empty()) TurnRound::shared().join(this, peer);
    inbox.push_back(std::move(e));
    TurnRound::shared().add_turn();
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
    post(peer, Event{Event::kMessage, std::move(message), cost});
  }

  void dropped(const Text& peer) {
    Connection& c = connections.at(peer);
    c.socket->deleteLater();  // nothing of it is on the stack of a handler
    c.socket = nullptr;
    if (--per_address[c.ip] == 0) per_address.erase(c.ip);
    --open_count;
    paused.erase(peer);
    post(peer, Event{Event::kClosed, {}, 0});
  }

  // Handles the next event of `peer`, whose turn it is.
  void take_turn(const Text& peer) {
    auto it = connections.find(peer);
    if (it == connections.end() || it->second.inbox.empty()) return;
    Event e = std::move(it->second.inbox.front());
    it->second.inbox.pop_front();
    if (!it->second.inbox.empty()) {
      TurnRound::shared().join(this, peer);
    } else if (e.kind == Event::kClosed) {
      connections.erase(it);
    }
    TcpServer& s = *owner;
    std::shared_ptr<Impl*> still = alive;
    switch (e.kind) {
      case Event::kConnected:
        if (auto handler = s.on_client_connected) handler(peer);
        break;
      case Event::kClosed:
        if (auto handler = s.on_client_disconnected) handler(peer);
        break;
      case Event::kMessage: {
        handled(peer, e.cost);
        auto handler = s.on_data_arrived;
        // A handler opened by a modal dialog inside this one has its own arrival.
        Bytes outer_data = std::exchange(s.current_data_, e.message);
        Text outer_peer = std::exchange(s.current_peer_, peer);
        try {
          if (handler) handler(e.message, peer);
        } catch (...) {
          report_handler_failure(std::current_exception());
        }
        if (!*still) return;
        s.current_data_ = std::move(outer_data);
        s.current_peer_ = std::move(outer_peer);
        break;
      }
    }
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
      if (c != connections.end() && c->second.socket) c->second.socket->set_paused(false);
    }
  }
};

void TurnRound::take_turn() {
  if (round_.empty()) return;
  auto [server, peer] = std::move(round_.front());
  round_.pop_front();
  server->take_turn(peer);
}

TcpServer::TcpServer(uint32_t receive_cap) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->cap = receive_cap;
}

TcpServer::~TcpServer() = default;

bool TcpServer::listen(int port) {
  close();
  if (port < 0 || port > 65535) return false;
  raise_open_file_limit(impl_->max_connections);
  auto listener = std::make_unique<QTcpServer>();
  listener->setListenBacklogSize(kListenBacklog);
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
  if (it == impl_->connections.end() || !it->second.socket) return false;
  return it->second.socket->send(message);  // a peer dropped here ends via on_closed
}

size_t TcpServer::connection_count() const { return impl_->open_count; }

void TcpServer::set_max_connections(size_t n) { impl_->max_connections = n; }

void TcpServer::set_max_connections_per_address(size_t n) { impl_->max_per_address = n; }

}  // namespace hall
