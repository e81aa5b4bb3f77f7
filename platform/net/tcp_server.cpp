#include "platform/net/tcp_server.h"

#include <QCoreApplication>
#include <QTimer>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/net/arrival_ledger.h"
#include "platform/net/connection_limits.h"
#include "platform/net/framed_socket.h"
#include "platform/net/framer.h"
#include "platform/net/out_queue.h"
#include "platform/net/poll_set.h"
#include "platform/net/raw_socket.h"
#include "platform/net/send_ledger.h"
#include "platform/net/turn_round.h"

namespace hall {
namespace {

// A budget of 0 bounds nothing.
constexpr size_t within(size_t budget) { return budget == 0 ? SIZE_MAX : budget; }

// With no descriptor left for a new connection, the listener is looked at
// again after this, or as soon as one of our connections ends.
constexpr int kAcceptPauseMs = 100;

// One event of a connection, waiting for its handler.
struct Event {
  enum Kind { kConnected, kMessage, kClosed } kind;
  Bytes message;
  size_t cost = 0;
};

// A connection's socket and the events it has not had handled yet. The
// entry outlives the socket until its last event (the close) is handled.
struct Connection {
  int fd = -1;  // -1 once the socket is closed
  std::string ip;
  Framer framer{0};
  OutQueue out;  // framed bytes the kernel has not taken yet
  bool paused = false;
  // While paused, the peer's end came in behind what is not read yet: it is
  // read up to it within the budget, as any other arrival.
  bool end_seen = false;
  bool held = false;  // by the server's owner (TcpServer::hold)
  // The peer has sent its last byte: nothing more is read and its close is
  // posted, but it may still read what it is answered.
  bool input_ended = false;
  // Its close has been handled: the socket ends once no handler of its
  // arrivals runs and what they sent has gone out.
  bool closing = false;
  int handlers_running = 0;
  std::deque<Event> inbox;
  size_t queued_bytes = 0;
};

// Interest in a connection: its bytes and its end, or its end alone while
// it is not read (a peer that closes meanwhile is still seen; a reset or a
// broken connection is reported whatever is watched).
constexpr uint32_t kReading = EPOLLIN | EPOLLRDHUP;
constexpr uint32_t kPausedReading = EPOLLRDHUP;
constexpr int kReadsPerTurn = 4;  // then other sockets
constexpr size_t kReadChunk = 64 * 1024;  // the most a read takes

std::atomic<unsigned long> listener_reports{0};

}  // namespace

// Events reach handlers from the event loop, never inside a socket's
// readiness (at the earliest once every ready socket of the round has been
// read): a handler may wait, show a box or send to a peer that has gone,
// and the connection may be closed meanwhile without harm.
//
// The sockets are plain non-blocking descriptors in the thread's epoll set
// (docs/network.md): the event loop polls that one descriptor, and a reply
// goes to the kernel at once when nothing of its connection waits to go out.
struct TcpServer::Impl : TurnRound::Member {
  TcpServer* owner;
  uint32_t cap;
  size_t max_connections = kMaxConnections;
  size_t max_per_address = kMaxConnectionsPerAddress;
  TcpServer::Budgets budgets;
  int listener = -1;
  int bound_port = 0;
  bool accept_paused = false;    // no descriptor was left: the listener is not watched
  bool told_accept_pause = false;
  std::map<Text, Connection> connections;
  // A handler's connection is not erased while it runs (see settle), only
  // by close_all, which counts here: a lookup per request is saved.
  uint64_t clears = 0;
  Connection* running = nullptr;  // the connection whose arrival is handled
  std::map<std::string, size_t> per_address;  // open sockets per client address
  size_t open_count = 0;
  size_t send_buffer = 0;  // SO_SNDBUF of each connection; 0: the kernel's own
  ArrivalLedger arrivals;  // waiting for their handlers
  // Peers not read until their arrivals are handled, per client address.
  std::unordered_map<std::string, std::set<Text>> paused;
  // Turns queued in the event loop hold this, never the server itself.
  std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);

  Impl() { SendLedger::here().servers.push_back(this); }

  ~Impl() {
    *alive = nullptr;
    close_all();
    auto& servers = SendLedger::here().servers;
    servers.erase(std::remove(servers.begin(), servers.end(), this), servers.end());
  }

  void close_all() {
    if (listener >= 0) {
      PollSet::here().remove(listener);
      ::close(listener);
      listener = -1;
    }
    bound_port = 0;
    accept_paused = false;
    for (auto& [peer, c] : connections) end_socket(c);
    connections.clear();
    ++clears;
    running = nullptr;
    per_address.clear();
    TurnRound::shared().leave(this);
    paused.clear();
    open_count = 0;
    arrivals.clear();
  }

  // Closes the socket; the connection's entry stays for its events.
  void end_socket(Connection& c) {
    if (c.fd < 0) return;
    PollSet::here().remove(c.fd);
    ::close(c.fd);
    c.fd = -1;
    change_out(c, [](OutQueue& q) { q.clear(); });
    if (--per_address[c.ip] == 0) per_address.erase(c.ip);
    --open_count;
    resume_accepting();  // a descriptor is free again
  }

  void accept_pending() {
    listener_reports.fetch_add(1, std::memory_order_relaxed);
    std::string ip;
    int port = 0;
    while (listener >= 0 && !accept_paused) {
      const int fd = accept_next(listener, &ip, &port);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pause_accepting(errno);
        return;
      }
      const Text peer = Text::from_utf8(ip + ':' + std::to_string(port));
      if (open_count >= max_connections || per_address[ip] >= max_per_address ||
          connections.count(peer)) {
        if (per_address[ip] == 0) per_address.erase(ip);
        ::close(fd);
        continue;
      }
      // Sized for a LAN: what a peer that does not read pins in the kernel
      // stays small beside what waits here, which the budgets count.
      if (send_buffer > 0) {
        const int bytes = int(std::min<size_t>(send_buffer, 1u << 30));
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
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

  // No descriptor for a new connection: the listener stays readable, and the
  // level-triggered set would report it at every turn of the loop. It is not
  // watched until one of our connections ends or a short while has passed;
  // newcomers wait in the kernel's queue meanwhile.
  void pause_accepting(int error) {
    accept_paused = true;
    PollSet::here().modify(listener, 0);
    if (!told_accept_pause) {
      told_accept_pause = true;
      const QString program = QCoreApplication::instance() ? QCoreApplication::applicationName()
                                                           : QStringLiteral("hall");
      std::fprintf(stderr, "%s: port %d: %s; new connections wait until a descriptor is free\n",
                   program.toUtf8().constData(), bound_port, std::strerror(error));
      std::fflush(stderr);
    }
    QTimer::singleShot(kAcceptPauseMs, [alive = alive] {
      if (*alive) (*alive)->resume_accepting();
    });
  }

  void resume_accepting() {
    if (!accept_paused || listener < 0) return;
    accept_paused = false;
    PollSet::here().modify(listener, EPOLLIN);  // those waiting are reported again
  }

  void ready(const Text& peer, uint32_t events) {
    auto it = connections.find(peer);
    if (it == connections.end() || it->second.fd < 0) return;
    // Reset or broken: the peer has gone. What it sent and was not read is
    // left unread, and nobody would read what it is answered.
    if (events & (EPOLLHUP | EPOLLERR)) return drop(peer);
    if (events & EPOLLOUT) {
      if (!flush(peer, it->second)) return;
    }
    Connection& c = it->second;
    if (c.input_ended) return;
    if (c.paused || c.held) {
      // It ended its sending (or closed) while not read: it is read to its
      // end once its arrivals are handled, within its budget as before, and
      // its end is not reported at every turn meanwhile.
      if ((events & EPOLLRDHUP) && !c.end_seen) {
        c.end_seen = true;
        watch(c);
      }
      return;
    }
    if (events & (EPOLLIN | EPOLLRDHUP)) read_available(peer);
  }

  // Reads what has come, a few chunks at a time (the loop comes back for
  // more), until the connection pauses.
  void read_available(const Text& peer) {
    char chunk[kReadChunk];
    for (int reads = 0; reads < kReadsPerTurn; ++reads) {
      auto it = connections.find(peer);
      if (it == connections.end() || it->second.fd < 0 || it->second.input_ended) return;
      Connection& c = it->second;
      if (c.paused || c.held) return;
      const size_t want = arrivals.read_allowance(c.queued_bytes, c.ip);
      const ssize_t n = ::recv(c.fd, chunk, want, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n == 0) return end_of_input(peer);  // it has said all; it may still read
      if (n < 0) return drop(peer);           // broken
      const bool good = c.framer.feed(chunk, size_t(n));
      if (owner->on_bytes_read) {
        owner->on_bytes_read(peer);  // it may have held or ended the connection
        auto still = connections.find(peer);
        if (still == connections.end() || still->second.fd < 0) return;
      }
      Bytes message;
      while (c.framer.next(message)) {
        arrived(peer, std::move(message));
        message.clear();
      }
      if (!good) return drop(peer);  // a length above the cap
      if (size_t(n) < want) return;
    }
  }

  // The peer has sent its last byte: it closed, or shut only its sending
  // half (a script, a tool) and waits for its answers. Its close comes after
  // its arrivals, and the socket stays open for what they are answered.
  void end_of_input(const Text& peer) {
    Connection& c = connections.at(peer);
    c.input_ended = true;
    c.paused = false;
    forget_paused(peer, c);
    watch(c);
    post(peer, Event{Event::kClosed, {}, 0});
  }

  // Every change to what waits goes through here, so the ledger stays true.
  template <typename Change>
  void change_out(Connection& c, Change change) {
    const size_t before = c.out.held();
    change(c.out);
    SendLedger::here().change(c.ip, before, c.out.held());
  }

  // Writes what waits to go out; false when the connection has ended.
  bool flush(const Text& peer, Connection& c) {
    while (!c.out.empty()) {
      const char* parts[4];
      size_t sizes[4];
      const int count = c.out.parts(parts, sizes, 4);
      const long n = send_parts(c.fd, parts, sizes, count);
      if (n < 0) {
        drop(peer);
        return false;
      }
      if (n == 0) return true;  // full again: EPOLLOUT stays on
      change_out(c, [n](OutQueue& q) { q.consume(size_t(n)); });
    }
    if (c.closing) {
      // Unwatched first: a handler of its arrivals may still run (in a box)
      // and keep the socket open, and all has gone out.
      watch(c);
      settle(peer);
      return false;
    }
    watch(c);
    return true;
  }

  void watch(Connection& c) {
    const bool not_read = c.paused || c.held;
    uint32_t events = c.input_ended ? 0 : !not_read ? kReading : c.end_seen ? 0 : kPausedReading;
    if (!c.out.empty()) events |= EPOLLOUT;
    PollSet::here().modify(c.fd, events);
  }

  void set_paused(const Text& peer, Connection& c, bool pause) {
    if (c.fd < 0 || c.input_ended || c.paused == pause) return;
    c.paused = pause;
    watch(c);
    if (!pause) read_available(peer);  // what waited in the kernel
  }

  // Until its close is handled, and for a handler of its arrivals still
  // running after that.
  static bool can_send(const Connection& c) { return c.fd >= 0 && (!c.closing || c.handlers_running > 0); }

  bool send(const Text& peer, const Bytes& message) {
    auto it = connections.find(peer);
    if (it == connections.end() || !can_send(it->second)) return false;
    Connection& c = it->second;
    if (message.size() > 0xFFFFFFFFu) return false;
    char len[4];
    put_frame_header(static_cast<uint32_t>(message.size()), len);
    if (c.out.empty()) {
      const char* parts[2] = {len, message.data()};
      const size_t sizes[2] = {4, message.size()};
      const long n = send_parts(c.fd, parts, sizes, 2);
      if (n < 0) {
        drop(peer);
        return false;
      }
      const size_t taken = size_t(n);
      if (taken == message.size() + 4) return true;  // the usual case: nothing waits
      change_out(c, [&](OutQueue& q) {
        if (taken < 4) q.append(len + taken, 4 - taken);
        const size_t from = taken > 4 ? taken - 4 : 0;
        q.append(message.data() + from, message.size() - from);
      });
      watch(c);
    } else {
      // Behind what waits already: a peer that keeps this much waiting does
      // not read. Drop it before it costs memory.
      if (c.out.held() + message.size() + 4 > within(budgets.per_connection)) {
        drop(peer);
        return false;
      }
      change_out(c, [&](OutQueue& q) {
        q.append(len, 4);
        q.append(message.data(), message.size());
      });
    }
    keep_budgets(c.ip, budgets);
    it = connections.find(peer);
    return it != connections.end() && it->second.fd >= 0;
  }

  // Over a budget, the connection holding most of the address over it, or
  // of the address holding most in all, is dropped as one that does not
  // read: it keeps more waiting than its share. Until the budgets hold.
  static void keep_budgets(const std::string& ip, TcpServer::Budgets budgets) {
    SendLedger& ledger = SendLedger::here();
    const size_t per_address = within(budgets.per_address), in_all = within(budgets.in_all);
    if (ledger.total <= in_all && ledger.held_by(ip) <= per_address) return;
    const std::string address = ip;  // `ip` may belong to a connection dropped below
    while (ledger.held_by(address) > per_address && drop_largest(address)) {
    }
    while (ledger.total > in_all) {
      auto heaviest = std::max_element(ledger.per_address.begin(), ledger.per_address.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
      if (heaviest == ledger.per_address.end() || !drop_largest(std::string(heaviest->first))) break;
    }
  }

  static bool drop_largest(const std::string& ip) {
    Impl* server = nullptr;
    Text peer;
    size_t most = 0;
    for (Impl* s : SendLedger::here().servers) {
      for (const auto& [p, c] : s->connections) {
        if (c.fd >= 0 && c.ip == ip && c.out.held() > most) {
          most = c.out.held();
          server = s;
          peer = p;
        }
      }
    }
    if (server == nullptr) return false;
    server->drop(peer);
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
    const size_t cost = ArrivalLedger::cost_of(message.size());
    if (arrivals.add(c.queued_bytes, c.ip, cost)) {
      set_paused(peer, c, true);
      paused[c.ip].insert(peer);
    }
    post(peer, Event{Event::kMessage, std::move(message), cost});
  }

  void forget_paused(const Text& peer, const Connection& c) {
    auto it = paused.find(c.ip);
    if (it == paused.end()) return;
    it->second.erase(peer);
    if (it->second.empty()) paused.erase(it);
  }

  // An arrival of `c` is no longer waiting (handled, or thrown away).
  void unqueue(Connection& c, size_t cost) { arrivals.remove(c.queued_bytes, c.ip, cost); }

  // The paused connections of `ip` that are well within the budgets again
  // are read again. A connection paused for its address's share waits for
  // the address's own arrivals to be handled, and each of them looks here.
  void resume_within_budget(const std::string& ip) {
    auto p = paused.find(ip);
    if (p == paused.end() || !arrivals.address_may_resume(ip)) return;
    // Resuming reads at once and may queue more: pick the peers first.
    std::vector<Text> resume;
    for (const Text& peer : p->second) {
      auto c = connections.find(peer);
      if (c == connections.end() || arrivals.connection_may_resume(c->second.queued_bytes)) resume.push_back(peer);
    }
    for (const Text& peer : resume) {
      auto c = connections.find(peer);
      if (c == connections.end()) continue;
      forget_paused(peer, c->second);
      set_paused(peer, c->second, false);
    }
  }

  // Arrivals of a peer that has gone are not handled: nobody reads what
  // they would be answered. Its connect and close events stay.
  void discard_arrivals(Connection& c) {
    for (auto e = c.inbox.begin(); e != c.inbox.end();) {
      if (e->kind != Event::kMessage) {
        ++e;
        continue;
      }
      unqueue(c, e->cost);
      e = c.inbox.erase(e);
    }
  }

  // The connection has ended: broken, over the cap, or dropped for reading
  // too slowly. Its close comes after its arrivals (once).
  void drop(const Text& peer) {
    auto it = connections.find(peer);
    if (it == connections.end() || it->second.fd < 0) return;
    Connection& c = it->second;
    end_socket(c);
    forget_paused(peer, c);
    discard_arrivals(c);
    resume_within_budget(std::string(c.ip));  // reads others, never this one
    if (c.closing) return settle(peer);
    if (c.input_ended) return;  // its close is posted already
    c.input_ended = true;
    post(peer, Event{Event::kClosed, {}, 0});
  }

  // A connection whose close was handled ends once no handler of its
  // arrivals runs and what they sent has gone out.
  void settle(const Text& peer) {
    auto it = connections.find(peer);
    if (it != connections.end()) settle(it);
  }
  void settle(std::map<Text, Connection>::iterator it) {
    if (!it->second.closing) return;
    Connection& c = it->second;
    if (c.handlers_running > 0 || (c.fd >= 0 && !c.out.empty())) return;
    end_socket(c);
    connections.erase(it);
  }

  // Handles the next event of `peer`, whose turn it is.
  void take_turn(const Text& peer) override {
    auto it = connections.find(peer);
    if (it == connections.end() || it->second.inbox.empty()) return;
    Event e = std::move(it->second.inbox.front());
    it->second.inbox.pop_front();
    if (!it->second.inbox.empty()) {
      TurnRound::shared().join(this, peer);
    } else if (e.kind == Event::kClosed) {
      it->second.closing = true;
      settle(peer);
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
        unqueue(it->second, e.cost);
        resume_within_budget(std::string(it->second.ip));  // may read, and queue, more
        ++it->second.handlers_running;
        auto handler = s.on_data_arrived;
        // A handler opened by a modal dialog inside this one has its own arrival.
        Bytes* outer_data = std::exchange(s.current_data_, &e.message);
        Text outer_peer = std::exchange(s.current_peer_, peer);
        Connection* outer_running = std::exchange(running, &it->second);
        const uint64_t clears_before = clears;
        try {
          if (handler) handler(e.message, peer);
        } catch (...) {
          report_handler_failure(std::current_exception());
        }
        if (!*still) return;
        s.current_data_ = outer_data;
        s.current_peer_ = std::move(outer_peer);
        const bool kept = clears == clears_before;
        running = kept ? outer_running : nullptr;
        auto after = kept ? it : connections.find(peer);
        if (after != connections.end()) {
          --after->second.handlers_running;
          settle(after);
        }
        break;
      }
    }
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

bool TcpServer::connected(const Text& peer) const {
  if (impl_->running != nullptr && peer == current_peer_) return Impl::can_send(*impl_->running);
  auto it = impl_->connections.find(peer);
  return it != impl_->connections.end() && Impl::can_send(it->second);
}

void TcpServer::set_budgets(const Budgets& budgets) { impl_->budgets = budgets; }

void TcpServer::hold(const Text& peer, bool held) {
  auto it = impl_->connections.find(peer);
  if (it == impl_->connections.end() || it->second.fd < 0 || it->second.held == held) return;
  it->second.held = held;
  impl_->watch(it->second);  // level-triggered: what waits in the kernel is reported again
}

void TcpServer::disconnect(const Text& peer) { impl_->drop(peer); }

TcpServer::Progress TcpServer::progress(const Text& peer) const {
  auto it = impl_->connections.find(peer);
  if (it == impl_->connections.end()) return {};
  const Framer& f = it->second.framer;
  return {f.buffered(), f.still_to_come(), f.length_under_way()};
}

bool TcpServer::reset_by_peer(const Text& peer) const {
  auto it = impl_->connections.find(peer);
  return it != impl_->connections.end() && it->second.fd >= 0 && connection_reset(it->second.fd);
}

unsigned long TcpServer::listener_wakeups() { return listener_reports.load(std::memory_order_relaxed); }

size_t TcpServer::connection_count() const { return impl_->open_count; }

void TcpServer::set_max_connections(size_t n) { impl_->max_connections = n; }

void TcpServer::set_max_connections_per_address(size_t n) { impl_->max_per_address = n; }

void TcpServer::set_send_buffer(size_t bytes) { impl_->send_buffer = bytes; }

void TcpServer::set_arrival_budgets(const ArrivalBudgets& budgets) { impl_->arrivals.set_budgets(budgets); }

}  // namespace hall
