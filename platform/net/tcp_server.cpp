#include "platform/net/tcp_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/net/connection_limits.h"
#include "platform/net/framed_socket.h"
#include "platform/net/framer.h"
#include "platform/net/poll_set.h"
#include "platform/net/raw_socket.h"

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
  int fd = -1;  // -1 once the connection has ended
  std::string ip;
  Framer framer{0};
  std::string out;       // framed bytes the kernel has not taken yet
  size_t out_done = 0;   // of `out`, already sent
  bool paused = false;
  std::deque<Event> inbox;
  size_t queued_bytes = 0;
};

// Interest in a connection: its bytes and its end, or its end alone while
// it is not read (a peer that closes meanwhile is still seen).
constexpr uint32_t kReading = EPOLLIN | EPOLLRDHUP;
constexpr uint32_t kPausedReading = EPOLLRDHUP;
constexpr int kReadsPerTurn = 4;  // 64 KiB each, then other sockets
constexpr size_t kKeptOutBuffer = 64 * 1024;  // larger is given back once sent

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
  //
  // A lone event read in the sockets' round is handled as soon as that round
  // ends, in the same turn of the loop: a request to a quiet server costs one
  // wake-up of the loop, not two. Several events, and the turns a slice
  // leaves, wait for a posted slice as before (under load that kept another
  // client's request nearer the floor, docs/performance.md).
  void post() {
    if (posted_ || turns_due_ == 0) return;
    posted_ = true;
    if (PollSet::here().after_round([this] { turns_due_ > 1 ? post_slice() : take_slice(); })) return;
    post_slice();
  }

  void post_slice() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { take_slice(); },
                              Qt::QueuedConnection);
  }

  void take_slice() {
    posted_ = false;
    QElapsedTimer slice;
    slice.start();
    while (turns_due_ > 0) {
      --turns_due_;
      // With turns left after this one, the next slice is posted before it
      // runs: a turn may wait or open a box, and the loop inside it must go
      // on with the rest.
      post();
      deliver([this] { take_turn(); });
      if (slice.nsecsElapsed() > kTurnSliceNs) return;
    }
  }

  void take_turn();

  std::deque<std::pair<TcpServer::Impl*, Text>> round_;  // connections with events, in turn
  size_t turns_due_ = 0;  // one per event not yet handed to `deliver`
  bool posted_ = false;   // one slice at a time waits in the event loop
};

// Events reach handlers from the event loop, never inside a socket's
// readiness (at the earliest once every ready socket of the round has been
// read): a handler may wait, show a box or send to a peer that has gone,
// and the connection may be closed meanwhile without harm.
//
// The sockets are plain non-blocking descriptors in the thread's epoll set
// (docs/network.md): the event loop polls that one descriptor, and a reply
// goes to the kernel at once when nothing of its connection waits to go out.
struct TcpServer::Impl {
  TcpServer* owner;
  uint32_t cap;
  size_t max_connections = kMaxConnections;
  size_t max_per_address = kMaxConnectionsPerAddress;
  int listener = -1;
  int bound_port = 0;
  std::map<Text, Connection> connections;
  std::map<std::string, size_t> per_address;  // open sockets per client address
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
    if (listener >= 0) {
      PollSet::here().remove(listener);
      ::close(listener);
      listener = -1;
    }
    bound_port = 0;
    for (auto& [peer, c] : connections) close_socket(c);
    connections.clear();
    per_address.clear();
    TurnRound::shared().leave(this);
    paused.clear();
    open_count = 0;
    total_queued = 0;
  }

  static void close_socket(Connection& c) {
    if (c.fd < 0) return;
    PollSet::here().remove(c.fd);
    ::close(c.fd);
    c.fd = -1;
    c.out.clear();
    c.out_done = 0;
  }

  void accept_pending() {
    std::string ip;
    int port = 0;
    for (int fd; listener >= 0 && (fd = accept_next(listener, &ip, &port)) >= 0;) {
      const Text peer = Text::from_utf8(ip + ':' + std::to_string(port));
      if (open_count >= max_connections || per_address[ip] >= max_per_address ||
          connections.count(peer)) {
        if (per_address[ip] == 0) per_address.erase(ip);
        ::close(fd);
        continue;
      }
      if (!PollSet::here().add(fd, kReading, [this, peer](uint32_t events) { ready(peer, events); })) {
        ::close(fd);
        continue;
      }
      Connection& c = connections[peer];
      c.fd = fd;
      c.ip = ip;
      c.framer = Framer(cap);
      ++per_address[ip];
      ++open_count;
      post(peer, Event{Event::kConnected, {}, 0});
    }
  }

  void ready(const Text& peer, uint32_t events) {
    auto it = connections.find(peer);
    if (it == connections.end() || it->second.fd < 0) return;
    if (events & EPOLLOUT) {
      if (!flush(peer, it->second)) return;
    }
    // A peer that closed while it was not being read: take what it sent.
    const bool gone = events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR);
    if ((events & EPOLLIN) || gone) read_available(peer, gone);
  }

  // Reads what has come, a few chunks at a time (the loop comes back for
  // more), or everything when the peer has gone.
  void read_available(const Text& peer, bool to_the_end) {
    char chunk[64 * 1024];
    for (int reads = 0; to_the_end || reads < kReadsPerTurn; ++reads) {
      auto it = connections.find(peer);
      if (it == connections.end() || it->second.fd < 0) return;
      Connection& c = it->second;
      if (c.paused && !to_the_end) return;
      const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (to_the_end) drop(peer);  // a peer that has gone sends nothing more
        return;
      }
      if (n <= 0) return drop(peer);  // closed by the peer, or broken
      const bool good = c.framer.feed(chunk, size_t(n));
      Bytes message;
      while (c.framer.next(message)) {
        arrived(peer, std::move(message));
        message.clear();
      }
      if (!good) return drop(peer);  // a length above the cap
      if (size_t(n) < sizeof chunk && !to_the_end) return;
    }
  }

  // Writes what waits to go out; false when the connection broke.
  bool flush(const Text& peer, Connection& c) {
    while (c.out_done < c.out.size()) {
      const char* part = c.out.data() + c.out_done;
      const size_t size = c.out.size() - c.out_done;
      const long n = send_parts(c.fd, &part, &size, 1);
      if (n < 0) {
        drop(peer);
        return false;
      }
      if (n == 0) return true;  // full again: EPOLLOUT stays on
      c.out_done += size_t(n);
    }
    // A song list that once waited here does not keep its memory per client.
    if (c.out.capacity() > kKeptOutBuffer) std::string().swap(c.out);
    c.out.clear();
    c.out_done = 0;
    watch(c);
    return true;
  }

  void watch(Connection& c) {
    uint32_t events = c.paused ? kPausedReading : kReading;
    if (c.out_done < c.out.size()) events |= EPOLLOUT;
    PollSet::here().modify(c.fd, events);
  }

  void set_paused(const Text& peer, Connection& c, bool pause) {
    if (c.fd < 0 || c.paused == pause) return;
    c.paused = pause;
    watch(c);
    if (!pause) read_available(peer, false);  // what waited in the kernel
  }

  bool send(const Text& peer, const Bytes& message) {
    auto it = connections.find(peer);
    if (it == connections.end() || it->second.fd < 0) return false;
    Connection& c = it->second;
    if (message.size() > 0xFFFFFFFFu) return false;
    const uint64_t size = uint64_t{message.size()} + 4;
    if (c.out.size() - c.out_done + size > kMaxUnsentBytes) {
      drop(peer);  // it does not read: drop it before it costs memory
      return false;
    }
    char len[4];
    put_frame_header(static_cast<uint32_t>(message.size()), len);
    if (c.out_done < c.out.size()) {  // behind what waits already
      c.out.append(len, 4);
      c.out.append(message);
      return true;
    }
    const char* parts[2] = {len, message.data()};
    const size_t sizes[2] = {4, message.size()};
    const long n = send_parts(c.fd, parts, sizes, 2);
    if (n < 0) {
      drop(peer);
      return false;
    }
    size_t taken = size_t(n);
    c.out.clear();
    c.out_done = 0;
    if (taken < 4) c.out.append(len + taken, 4 - taken);
    c.out.append(message, taken > 4 ? taken - 4 : 0);
    if (!c.out.empty()) watch(c);
    return true;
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
      set_paused(peer, c, true);
      paused.insert(peer);
    }
    post(peer, Event{Event::kMessage, std::move(message), cost});
  }

  // The connection has ended: closed by the peer, broken, over the cap, or
  // dropped for reading too slowly. Its close comes after its arrivals.
  void drop(const Text& peer) {
    Connection& c = connections.at(peer);
    if (c.fd < 0) return;
    close_socket(c);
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
      if (c != connections.end()) set_paused(p, c->second, false);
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
  int bound = 0;
  const int fd = listen_on(port, kListenBacklog, &bound);
  if (fd < 0) return false;
  Impl* impl = impl_.get();
  if (!PollSet::here().add(fd, EPOLLIN, [impl](uint32_t) { impl->accept_pending(); })) {
    ::close(fd);
    return false;
  }
  impl_->listener = fd;
  impl_->bound_port = bound;
  return true;
}

void TcpServer::close() { impl_->close_all(); }

bool TcpServer::listening() const { return impl_->listener >= 0; }

int TcpServer::port() const { return listening() ? impl_->bound_port : 0; }

bool TcpServer::send(const Text& peer, const Bytes& message) {
  return impl_->send(peer, message);  // a peer dropped here ends with its close event
}

size_t TcpServer::connection_count() const { return impl_->open_count; }

void TcpServer::set_max_connections(size_t n) { impl_->max_connections = n; }

void TcpServer::set_max_connections_per_address(size_t n) { impl_->max_per_address = n; }

}  // namespace hall
