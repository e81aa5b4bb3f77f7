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
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/events/clock.h"
#include "platform/events/dispatch.h"
#include "platform/net/arrival_ledger.h"
#include "platform/net/client_address.h"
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
constexpr int64_t kMinuteMs = 60 * 1000;

// A kernel buffer of a socket (SO_SNDBUF, SO_RCVBUF); 0 leaves the kernel's.
void set_buffer(int fd, int which, size_t bytes) {
  if (bytes == 0) return;
  const int size = int(std::min<size_t>(bytes, 1u << 30));
  ::setsockopt(fd, SOL_SOCKET, which, &size, sizeof size);
}

// One event of a connection, waiting for its handler.
struct Event {
  enum Kind { kConnected, kMessage, kClosed } kind;
  Bytes message;
  size_t cost = 0;
};

using ConnectionId = TcpServer::ConnectionId;

// One client machine's connections on one server, while it has any: a
// connection holds its client's record, so that no event looks it up.
struct ClientRecord {
  std::string key;           // client_address.h: what its bounds count
  size_t entries = 0;        // its connections' entries, closing ones too
  size_t open = 0;           // of them, sockets still open
  size_t waiting = 0;        // its arrivals waiting for handlers (the ledger's count)
  std::set<ConnectionId> paused;  // not read until their arrivals are handled
  TurnRound::Client* round = nullptr;  // its place in the thread's round
};

// A connection's socket and the events it has not had handled yet. The
// entry outlives the socket until its last event (the close) is handled.
struct Connection {
  ConnectionId id = 0;
  int fd = -1;  // -1 once the socket is closed
  Text peer;    // "ip:port", as handlers know it
  ClientRecord* client = nullptr;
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
  TcpServer::Settings settings;  // every number, the kernel buffers included
  int listener = -1;
  int bound_port = 0;
  bool accept_paused = false;    // no descriptor was left: the listener is not watched
  int64_t told_accept_pause_ms = -1;  // when stderr last said so
  // By id: a peer's address text names it for handlers only. An entry stays
  // until its close has been handled, while a new connection from the same
  // address and port (a client that reset and came back) is another entry.
  std::unordered_map<ConnectionId, Connection> connections;
  std::unordered_map<Text, ConnectionId> newest;  // the latest connection of each address text
  ConnectionId next_id = 1;
  // A handler's connection is not erased while it runs (see settle), only
  // by close_all, which counts here.
  uint64_t clears = 0;
  Connection* running = nullptr;  // the connection whose arrival is handled
  std::unordered_map<std::string, ClientRecord> clients;  // those with connections
  size_t open_count = 0;
  ArrivalLedger arrivals;  // waiting for their handlers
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
    for (auto& [id, c] : connections) end_socket(c);
    TurnRound::shared().leave(this);
    for (auto& [key, client] : clients) TurnRound::shared().leave(client.round);
    connections.clear();
    clients.clear();
    newest.clear();
    ++clears;
    running = nullptr;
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
    --c.client->open;
    --open_count;
    resume_accepting();  // a descriptor is free again
  }

  // The client's record gains a connection entry, and loses one when the
  // entry is erased.
  ClientRecord& enter(const std::string& key) {
    ClientRecord& r = clients[key];  // an element keeps its place whatever is added
    if (r.entries++ == 0) {
      r.key = key;
      r.round = TurnRound::shared().enter(key);
    }
    return r;
  }
  void leave(ClientRecord& r) {
    if (--r.entries > 0) return;
    TurnRound::shared().leave(r.round);
    const std::string key = r.key;  // the record's own goes with it
    clients.erase(key);
  }

  Connection* find(ConnectionId id) {
    auto it = connections.find(id);
    return it == connections.end() ? nullptr : &it->second;
  }
  const Connection* find(ConnectionId id) const {
    auto it = connections.find(id);
    return it == connections.end() ? nullptr : &it->second;
  }
  // The connection a handler means by `peer`: the one whose arrival it
  // handles, else the newest from that address text.
  Connection* find(const Text& peer, const Text& current_peer) {
    if (running != nullptr && peer == current_peer) return running;
    auto it = newest.find(peer);
    return it == newest.end() ? nullptr : find(it->second);
  }
  Connection* open_connection(ConnectionId id) {
    Connection* c = find(id);
    return c != nullptr && c->fd >= 0 ? c : nullptr;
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
      const std::string key = client_of_address(ip);
      auto known = clients.find(key);
      if (open_count >= within(settings.max_connections) ||
          (known != clients.end() && known->second.open >= within(settings.max_connections_per_client))) {
        ::close(fd);
        continue;
      }
      // Sized for a LAN: what a peer that does not read pins in the kernel,
      // and what one that is not read (paused, held) leaves there, stays
      // small beside what waits here, which the budgets count. A buffer set
      // is never grown by the kernel.
      set_buffer(fd, SO_SNDBUF, settings.send_buffer);
      set_buffer(fd, SO_RCVBUF, settings.receive_buffer);
      const ConnectionId id = next_id++;
      if (!PollSet::here().add(fd, kReading, [this, id](uint32_t events) { ready(id, events); })) {
        ::close(fd);
        continue;
      }
      Connection& c = connections[id];
      c.id = id;
      c.fd = fd;
      const bool v6 = ip.find(':') != std::string::npos;
      c.peer = Text::from_utf8((v6 ? '[' + ip + ']' : ip) + ':' + std::to_string(port));
      c.framer = Framer(settings.receive_cap);
      newest[c.peer] = id;
      c.client = &enter(key);
      ++c.client->open;
      ++open_count;
      post(c, Event{Event::kConnected, {}, 0});
    }
  }

  // No descriptor for a new connection: the listener stays readable, and the
  // level-triggered set would report it at every turn of the loop. It is not
  // watched until one of our connections ends or a short while has passed;
  // newcomers wait in the kernel's queue meanwhile.
  void pause_accepting(int error) {
    accept_paused = true;
    PollSet::here().modify(listener, 0);
    // Said once a minute while the shortage lasts, not at every look.
    const int64_t now = current_clock().elapsed_ms();
    if (told_accept_pause_ms < 0 || now - told_accept_pause_ms >= kMinuteMs) {
      told_accept_pause_ms = now;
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

  void ready(ConnectionId id, uint32_t events) {
    Connection* c = open_connection(id);
    if (c == nullptr) return;
    // Reset or broken: the peer has gone. What it sent and was not read is
    // left unread, and nobody would read what it is answered.
    if (events & (EPOLLHUP | EPOLLERR)) return drop(*c);
    if (events & EPOLLOUT) {
      if (!flush(*c)) return;
    }
    if (c->input_ended) return;
    if (c->paused || c->held) {
      // It ended its sending (or closed) while not read: it is read to its
      // end once its arrivals are handled, within its budget as before, and
      // its end is not reported at every turn meanwhile.
      if ((events & EPOLLRDHUP) && !c->end_seen) {
        c->end_seen = true;
        watch(*c);
      }
      return;
    }
    if (events & (EPOLLIN | EPOLLRDHUP)) read_available(id);
  }

  // Reads what has come, a few chunks at a time (the loop comes back for
  // more), until the connection pauses.
  void read_available(ConnectionId id) {
    char chunk[kReadChunk];
    for (int reads = 0; reads < kReadsPerTurn; ++reads) {
      Connection* found = open_connection(id);
      if (found == nullptr || found->input_ended) return;
      Connection& c = *found;
      if (c.paused || c.held) return;
      const size_t want = arrivals.read_allowance(c.queued_bytes, c.client->waiting);
      const ssize_t n = ::recv(c.fd, chunk, want, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n == 0) return end_of_input(c);  // it has said all; it may still read
      if (n < 0) return drop(c);           // broken
      const bool good = c.framer.feed(chunk, size_t(n));
      if (owner->on_bytes_read) {
        owner->on_bytes_read(id);  // it may have held or ended the connection
        if (open_connection(id) == nullptr) return;
      }
      Bytes message;
      while (c.framer.next(message)) {
        arrived(c, std::move(message));
        message.clear();
      }
      if (!good) return drop(c);  // a length above the cap
      if (size_t(n) < want) return;
    }
  }

  // The peer has sent its last byte: it closed, or shut only its sending
  // half (a script, a tool) and waits for its answers. Its close comes after
  // its arrivals, and the socket stays open for what they are answered.
  void end_of_input(Connection& c) {
    c.input_ended = true;
    c.paused = false;
    forget_paused(c);
    watch(c);
    post(c, Event{Event::kClosed, {}, 0});
  }

  // Every change to what waits goes through here, so the ledger stays true.
  template <typename Change>
  void change_out(Connection& c, Change change) {
    const size_t before = c.out.held();
    change(c.out);
    SendLedger::here().change(c.client->key, before, c.out.held());
  }

  // Writes what waits to go out; false when the connection has ended.
  bool flush(Connection& c) {
    while (!c.out.empty()) {
      const char* parts[4];
      size_t sizes[4];
      const int count = c.out.parts(parts, sizes, 4);
      const long n = send_parts(c.fd, parts, sizes, count);
      if (n < 0) {
        drop(c);
        return false;
      }
      if (n == 0) return true;  // full again: EPOLLOUT stays on
      change_out(c, [n](OutQueue& q) { q.consume(size_t(n)); });
    }
    if (c.closing) {
      // Unwatched first: a handler of its arrivals may still run (in a box)
      // and keep the socket open, and all has gone out.
      watch(c);
      settle(c.id);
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

  void set_paused(Connection& c, bool pause) {
    if (c.fd < 0 || c.input_ended || c.paused == pause) return;
    c.paused = pause;
    watch(c);
    if (!pause) read_available(c.id);  // what waited in the kernel
  }

  // Until its close is handled, and for a handler of its arrivals still
  // running after that.
  static bool can_send(const Connection& c) { return c.fd >= 0 && (!c.closing || c.handlers_running > 0); }

  bool send(Connection& c, const Bytes& message) {
    if (!can_send(c) || message.size() > 0xFFFFFFFFu) return false;
    const ConnectionId id = c.id;
    char len[4];
    put_frame_header(static_cast<uint32_t>(message.size()), len);
    if (c.out.empty()) {
      const char* parts[2] = {len, message.data()};
      const size_t sizes[2] = {4, message.size()};
      const long n = send_parts(c.fd, parts, sizes, 2);
      if (n < 0) {
        drop(c);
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
      if (c.out.held() + message.size() + 4 > within(settings.budgets.per_connection)) {
        drop(c);
        return false;
      }
      change_out(c, [&](OutQueue& q) {
        q.append(len, 4);
        q.append(message.data(), message.size());
      });
    }
    keep_budgets(c.client->key, settings.budgets);
    return open_connection(id) != nullptr;
  }

  // Over a budget, the connection holding most of the client over it, or of
  // the client holding most in all, is dropped as one that does not read:
  // it keeps more waiting than its share. Until the budgets hold.
  static void keep_budgets(const std::string& client, TcpServer::Budgets budgets) {
    SendLedger& ledger = SendLedger::here();
    const size_t per_client = within(budgets.per_client), in_all = within(budgets.in_all);
    if (ledger.total <= in_all && ledger.held_by(client) <= per_client) return;
    const std::string held_by = client;  // `client` may belong to a connection dropped below
    while (ledger.held_by(held_by) > per_client && drop_largest(held_by)) {
    }
    while (ledger.total > in_all) {
      auto heaviest = std::max_element(ledger.per_client.begin(), ledger.per_client.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
      if (heaviest == ledger.per_client.end() || !drop_largest(std::string(heaviest->first))) break;
    }
  }

  static bool drop_largest(const std::string& client) {
    Impl* server = nullptr;
    ConnectionId id = 0;
    size_t most = 0;
    for (Impl* s : SendLedger::here().servers) {
      for (const auto& [each, c] : s->connections) {
        if (c.fd >= 0 && c.client->key == client && c.out.held() > most) {
          most = c.out.held();
          server = s;
          id = each;
        }
      }
    }
    if (server == nullptr) return false;
    server->drop(server->connections.at(id));
    return true;
  }

  void post(Connection& c, Event e) {
    if (c.inbox.empty()) TurnRound::shared().join(this, c.client->round, c.id);
    c.inbox.push_back(std::move(e));
    TurnRound::shared().add_turn();
  }

  void arrived(Connection& c, Bytes message) {
    const size_t cost = ArrivalLedger::cost_of(message.size());
    if (arrivals.add(c.queued_bytes, c.client->waiting, cost)) {
      set_paused(c, true);
      c.client->paused.insert(c.id);
    }
    post(c, Event{Event::kMessage, std::move(message), cost});
  }

  void forget_paused(const Connection& c) { c.client->paused.erase(c.id); }

  // An arrival of `c` is no longer waiting (handled, or thrown away).
  void unqueue(Connection& c, size_t cost) { arrivals.remove(c.queued_bytes, c.client->waiting, cost); }

  // The paused connections of `client` that are well within the budgets again
  // are read again. A connection paused for its client's share waits for
  // the client's own arrivals to be handled, and each of them looks here.
  void resume_within_budget(ClientRecord& client) {
    if (client.paused.empty() || !arrivals.client_may_resume(client.waiting)) return;
    // Resuming reads at once and may queue more: pick the connections first.
    std::vector<ConnectionId> resume;
    for (ConnectionId id : client.paused) {
      const Connection* c = find(id);
      if (c == nullptr || arrivals.connection_may_resume(c->queued_bytes)) resume.push_back(id);
    }
    for (ConnectionId id : resume) {
      Connection* c = find(id);
      if (c == nullptr) continue;
      forget_paused(*c);
      set_paused(*c, false);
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
  void drop(Connection& c) {
    if (c.fd < 0) return;
    end_socket(c);
    forget_paused(c);
    discard_arrivals(c);
    const ConnectionId id = c.id;
    resume_within_budget(*c.client);  // reads others, never this one
    Connection* still = find(id);
    if (still == nullptr) return;
    if (still->closing) return settle(id);
    if (still->input_ended) return;  // its close is posted already
    still->input_ended = true;
    post(*still, Event{Event::kClosed, {}, 0});
  }

  // A connection whose close was handled ends once no handler of its
  // arrivals runs and what they sent has gone out.
  void settle(ConnectionId id) {
    auto it = connections.find(id);
    if (it == connections.end() || !it->second.closing) return;
    Connection& c = it->second;
    if (c.handlers_running > 0 || (c.fd >= 0 && !c.out.empty())) return;
    end_socket(c);
    auto named = newest.find(c.peer);
    if (named != newest.end() && named->second == id) newest.erase(named);
    ClientRecord& client = *c.client;
    connections.erase(it);
    leave(client);
  }

  // Handles the next event of connection `id`, whose turn it is.
  void take_turn(ConnectionId id) override {
    Connection* found = find(id);
    if (found == nullptr || found->inbox.empty()) return;
    Connection& c = *found;
    Event e = std::move(c.inbox.front());
    c.inbox.pop_front();
    const Text peer = c.peer;
    if (!c.inbox.empty()) {
      TurnRound::shared().join(this, c.client->round, id);
    } else if (e.kind == Event::kClosed) {
      c.closing = true;
      settle(id);  // `c` may be gone from here on
    }
    TcpServer& s = *owner;
    std::shared_ptr<Impl*> still = alive;
    // A handler opened by a modal dialog inside this one has its own event.
    const ConnectionId outer_id = std::exchange(s.current_connection_, id);
    switch (e.kind) {
      case Event::kConnected:
        if (auto handler = s.on_client_connected) handler(peer);
        break;
      case Event::kClosed:
        if (auto handler = s.on_client_disconnected) handler(peer);
        break;
      case Event::kMessage: {
        unqueue(c, e.cost);
        resume_within_budget(*c.client);  // may read, and queue, more
        ++c.handlers_running;
        auto handler = s.on_data_arrived;
        // The arrival and its sender go together: `send(peer)` inside
        // means this connection.
        Bytes* outer_data = std::exchange(s.current_data_, &e.message);
        Text outer_peer = std::exchange(s.current_peer_, peer);
        Connection* outer_running = std::exchange(running, &c);
        const uint64_t clears_before = clears;
        try {
          if (handler) handler(e.message, peer);
        } catch (...) {
          report_handler_failure(std::current_exception());
        }
        if (!*still) return;
        s.current_data_ = outer_data;
        s.current_peer_ = std::move(outer_peer);
        // A connection is not erased while a handler of its runs (see
        // settle), only by close_all.
        const bool kept = clears == clears_before;
        running = kept ? outer_running : nullptr;
        if (Connection* after = kept ? &c : nullptr) {
          --after->handlers_running;
          settle(id);
        }
        break;
      }
    }
    if (!*still) return;
    s.current_connection_ = outer_id;
  }
};

TcpServer::TcpServer(uint32_t receive_cap) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->settings.receive_cap = receive_cap;
}

TcpServer::~TcpServer() = default;

bool TcpServer::listen(int port) {
  close();
  if (port < 0 || port > 65535) return false;
  raise_open_file_limit(impl_->settings.max_connections);
  int bound = 0;
  const int fd = listen_on(port, SOMAXCONN, &bound);
  if (fd < 0) return false;
  Impl* impl = impl_.get();
  // Connections inherit it: their first bytes, before they are accepted,
  // are held to it too.
  set_buffer(fd, SO_RCVBUF, impl_->settings.receive_buffer);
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
  // A peer dropped here ends with its close event.
  Connection* c = impl_->find(peer, current_peer_);
  return c != nullptr && impl_->send(*c, message);
}

bool TcpServer::connected(const Text& peer) const {
  const Connection* c = impl_->find(peer, current_peer_);
  return c != nullptr && Impl::can_send(*c);
}

bool TcpServer::send(ConnectionId id, const Bytes& message) {
  Connection* c = impl_->find(id);
  return c != nullptr && impl_->send(*c, message);
}

bool TcpServer::connected(ConnectionId id) const {
  const Connection* c = impl_->find(id);
  return c != nullptr && Impl::can_send(*c);
}

void TcpServer::configure(const Settings& settings) {
  const uint32_t cap = impl_->settings.receive_cap;
  impl_->settings = settings;
  impl_->settings.receive_cap = cap;
  impl_->arrivals.set_budgets(settings.arrival_budgets);
}

const TcpServer::Settings& TcpServer::settings() const { return impl_->settings; }

void TcpServer::set_budgets(const Budgets& budgets) { impl_->settings.budgets = budgets; }

Text TcpServer::peer_of(ConnectionId id) const {
  const Connection* c = impl_->find(id);
  return c == nullptr ? Text() : c->peer;
}

void TcpServer::hold(ConnectionId id, bool held) {
  Connection* c = impl_->open_connection(id);
  if (c == nullptr || c->held == held) return;
  c->held = held;
  impl_->watch(*c);  // level-triggered: what waits in the kernel is reported again
}

void TcpServer::disconnect(ConnectionId id) {
  if (Connection* c = impl_->find(id)) impl_->drop(*c);
}

TcpServer::Progress TcpServer::progress(ConnectionId id) const {
  const Connection* c = impl_->find(id);
  if (c == nullptr) return {};
  const Framer& f = c->framer;
  return {f.buffered(), f.still_to_come(), f.length_under_way()};
}

bool TcpServer::reset_by_peer(ConnectionId id) const {
  const Connection* c = impl_->find(id);
  return c != nullptr && c->fd >= 0 && connection_reset(c->fd);
}

unsigned long TcpServer::listener_wakeups() { return listener_reports.load(std::memory_order_relaxed); }

size_t TcpServer::connection_count() const { return impl_->open_count; }

void TcpServer::set_max_connections(size_t n) { impl_->settings.max_connections = n; }

void TcpServer::set_max_connections_per_client(size_t n) { impl_->settings.max_connections_per_client = n; }

void TcpServer::set_send_buffer(size_t bytes) { impl_->settings.send_buffer = bytes; }

void TcpServer::set_receive_buffer(size_t bytes) { impl_->settings.receive_buffer = bytes; }

void TcpServer::set_arrival_budgets(const ArrivalBudgets& budgets) {
  impl_->settings.arrival_budgets = budgets;
  impl_->arrivals.set_budgets(budgets);
}

}  // namespace hall
