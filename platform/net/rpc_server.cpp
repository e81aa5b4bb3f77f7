#include "platform/net/rpc_server.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/net/client_address.h"
#include "platform/net/held_memory.h"
#include "platform/net/poll_set.h"
#include "platform/net/rpc_frame.h"
#include "platform/net/send_ledger.h"
#include "platform/net/service_thread.h"
#include "platform/net/tcp_server.h"
#include "platform/net/turn_round.h"

namespace hall {
namespace {

// How often the calls being read are looked at for the rules.
constexpr int kCheckMs = 250;

// One connection of a caller; times on the service's clock.
struct Caller {
  std::string client;  // its machine (client_address.h)
  bool reading = false;  // its call under way is being read
  bool waiting = false;  // held until there is room for its call
  qint64 waiting_since_ms = 0;  // its call began to wait for room
  qint64 read_from_ms = 0;      // reading began
  qint64 last_byte_ms = 0;
  qint64 bytes = 0;       // read since reading began
  size_t buffered = 0;    // the call's bytes at the last look
  size_t reserved = 0;    // room counted for the call
};

using Id = TcpServer::ConnectionId;


}  // namespace

// Everything but the thread and the settings is touched on the service
// thread only.
struct RpcServer::Impl {
  TcpServer::Settings settings;  // of its connections
  CallRules rules;
  std::atomic<int> port{0};
  std::unique_ptr<ServiceThread> thread;
  Routine routine;

  std::unique_ptr<TcpServer> server;
  QTimer* checker = nullptr;
  QElapsedTimer clock;
  std::unordered_map<Id, Caller> callers;  // every open connection
  std::deque<Id> waiting;                  // in the order they came
  std::map<std::string, qint64> last_turn;  // when each client was last read
  size_t reserved = 0;  // by the calls being read
  size_t reading = 0;

  bool listen(int port_wanted) {
    clock.start();
    server = std::make_unique<TcpServer>(settings.receive_cap);
    server->configure(settings);
    server->on_client_connected = [this](const Text&) { caller(server->connection()); };
    server->on_bytes_read = [this](Id id) { admit(id); };
    server->on_data_arrived = [this](const Bytes&, const Text& peer) {
      take_call(server->connection(), peer, server->take_data());
    };
    server->on_client_disconnected = [this](const Text&) { forget(server->connection()); };
    if (!server->listen(port_wanted)) return false;
    port = server->port();
    checker = new QTimer;
    QObject::connect(checker, &QTimer::timeout, [this] { check(); });
    return true;
  }

  // Bytes may come before the connect event's turn.
  Caller& caller(Id id) {
    Caller& c = callers[id];
    if (c.client.empty()) c.client = client_of_peer(server->peer_of(id)).gbk();
    return c;
  }

  // The room a call takes: the length it announces, or the cap while its
  // length is not in.
  size_t room_for(Id id) const {
    const TcpServer::Progress p = server->progress(id);
    return (p.length > 0 ? p.length : size_t{settings.receive_cap}) + 4;
  }

  size_t reading_from(const std::string& client) const {
    return size_t(std::count_if(callers.begin(), callers.end(),
                                [&](const auto& c) { return c.second.reading && c.second.client == client; }));
  }

  bool client_may_read(const std::string& client) const {
    return rules.calls_per_client == 0 || reading_from(client) < rules.calls_per_client;
  }

  bool fits(size_t room) const { return reading == 0 || reserved + room <= rules.reading_budget; }

  // A caller from another client waits, and that client may be read.
  bool another_client_waits(const std::string& client) const {
    return std::any_of(waiting.begin(), waiting.end(), [&](Id w) {
      const std::string& other = callers.at(w).client;
      return other != client && client_may_read(other);
    });
  }

  // A connection that starts sending a call is read or waits for room.
  void admit(Id id) {
    const TcpServer::Progress p = server->progress(id);
    if (p.buffered == 0) return;
    Caller& c = caller(id);
    if (c.reading) return count_bytes(id, c, p.buffered);
    if (c.waiting) return;
    if (client_may_read(c.client) && !another_client_waits(c.client) && fits(room_for(id))) {
      start_reading(id, c);
    } else {
      wait(id, c);
    }
  }

  void wait(Id id, Caller& c) {
    server->hold(id, true);
    c.waiting = true;
    c.waiting_since_ms = clock.elapsed();
    waiting.push_back(id);
  }

  void start_reading(Id id, Caller& c) {
    if (!c.reading) ++reading;
    c.reading = true;
    start_call(id, c);
    keep_checking();
  }

  void start_call(Id id, Caller& c) {
    const qint64 now = clock.elapsed();
    c.read_from_ms = now;
    c.last_byte_ms = now;
    c.bytes = 0;
    c.buffered = server->progress(id).buffered;
    reserve(id, c);
    last_turn[c.client] = now;
  }

  void reserve(Id id, Caller& c) {
    reserved -= c.reserved;
    c.reserved = room_for(id);
    reserved += c.reserved;
  }

  void count_bytes(Id id, Caller& c, size_t now_buffered) {
    if (now_buffered > c.buffered) {
      c.bytes += qint64(now_buffered - c.buffered);
      c.last_byte_ms = clock.elapsed();
    }
    c.buffered = now_buffered;
    reserve(id, c);  // its length may have come in
  }

  void stop_reading(Caller& c) {
    if (!c.reading) return;
    c.reading = false;
    --reading;
    reserved -= c.reserved;
    c.reserved = 0;
  }

  void keep_checking() {
    if (checker && !checker->isActive()) checker->start(kCheckMs);
  }

  // Ends the calls being read that have stalled or cannot be in in time. A
  // call waiting for room is never ended for its wait: its caller decides
  // how long it waits, and one that gives up resets its connection.
  void check() {
    const qint64 now = clock.elapsed();
    std::vector<Id> ended;
    for (const auto& [id, c] : callers) {
      if (c.reading && server->progress(id).buffered > 0 && (stalled(c, now) || too_late(id, c, now)))
        ended.push_back(id);
    }
    for (Id id : ended) end(id);
    if (reading == 0) checker->stop();
  }

  bool stalled(const Caller& c, qint64 now) const {
    return rules.stall_ms > 0 && now - c.last_byte_ms >= rules.stall_ms;
  }

  // Whether the call, at its rate so far, cannot be in by the time it must,
  // counted from the start of its reading.
  bool too_late(Id id, const Caller& c, qint64 now) const {
    if (rules.call_window_ms <= 0) return false;
    const qint64 end_by = c.read_from_ms + rules.call_window_ms;
    if (now >= end_by) return true;
    const qint64 age = now - c.read_from_ms;
    if (age < rules.judge_after_ms || c.bytes == 0) return false;  // too early to judge; or stalled
    return now + qint64(server->progress(id).still_to_come) * age / c.bytes > end_by;
  }

  // The call is dropped, its connection closed and its room freed.
  void end(Id id) {
    server->disconnect(id);
    forget(id);
  }

  // After a call was taken, or a connection ended: hand free room on.
  void release(Id id) {
    auto it = callers.find(id);
    if (it != callers.end()) {
      Caller& c = it->second;
      const bool open = server->connected(id);
      if (open && server->progress(id).buffered > 0) {  // its next call is under way
        if (!c.reading) return;                            // it waits already
        if (!another_client_waits(c.client)) return start_call(id, c);
        stop_reading(c);  // it queues behind the clients that wait
        wait(id, c);
      } else {
        stop_reading(c);
        if (c.waiting) {  // its call was whole before it was held
          unwait(id, c);
          if (open) server->hold(id, false);
        }
      }
    }
    hand_out();
  }

  void unwait(Id id, Caller& c) {
    c.waiting = false;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), id), waiting.end());
  }

  // Free room goes to the waiting call of the client read longest ago, the
  // longest waiting first among its calls; when that call does not fit yet,
  // the others wait behind it. A client not read while it has had a
  // connection counts from the time its call began to wait: one that closes
  // after each call and comes back at once is not taken
  // for one never read, which would go ahead of every client that waits.
  void hand_out() {
    for (;;) {
      auto next = waiting.end();
      qint64 next_turn = 0;
      for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        const Caller& c = callers.at(*it);
        if (!client_may_read(c.client)) continue;
        auto turn = last_turn.find(c.client);
        const qint64 t = turn == last_turn.end() ? c.waiting_since_ms : turn->second;
        if (next == waiting.end() || t < next_turn) {
          next = it;
          next_turn = t;
        }
      }
      if (next == waiting.end() || !fits(room_for(*next))) return;
      const Id id = *next;
      Caller& c = callers.at(id);
      unwait(id, c);
      start_reading(id, c);
      server->hold(id, false);
    }
  }

  void take_call(Id id, const Text& peer, Bytes message) {
    std::optional<RpcMessage> call = decode_rpc(std::move(message));
    if (!call) {  // not a call at all: this peer speaks something else
      end(id);
      return;
    }
    // A caller that gave up (reset) before its turn: nobody waits for it.
    if (!server->connected(id) || server->reset_by_peer(id)) return release(id);
    std::optional<Bytes> result;
    try {
      if (routine) result = routine(RpcCall{call->name, std::move(call->body), peer});
    } catch (...) {
      report_handler_failure(std::current_exception());
      result.reset();  // an unanswered call, not a dead service
    }
    if (result) {
      std::optional<Bytes> head = encode_rpc(call->name, {});
      if (head) server->send(id, *head + *result);
    }
    release(id);
  }

  void forget(Id id) {
    auto it = callers.find(id);
    if (it == callers.end()) return;
    Caller& c = it->second;
    stop_reading(c);
    if (c.waiting) unwait(id, c);
    const std::string client = c.client;
    callers.erase(it);
    if (std::none_of(callers.begin(), callers.end(), [&](const auto& o) { return o.second.client == client; }))
      last_turn.erase(client);
    hand_out();
  }

  // On the service thread, before it ends: the thread's network parts go
  // with the server.
  void shut() {
    delete checker;
    checker = nullptr;
    server.reset();
    callers.clear();
    waiting.clear();
    last_turn.clear();
    reserved = 0;
    reading = 0;
    TurnRound::end_here();
    SendLedger::end_here();
    HeldMemory::end_here();
    PollSet::end_here();
  }
};

RpcServer::RpcServer(uint32_t receive_cap) : impl_(std::make_unique<Impl>()) {
  impl_->settings.receive_cap = receive_cap;
}

RpcServer::~RpcServer() { stop(); }

bool RpcServer::start(int port, Routine routine) {
  stop();
  if (port < 0 || port > 65535) return false;
  impl_->thread = std::make_unique<ServiceThread>();
  impl_->routine = std::move(routine);
  bool ok = false;
  Impl* impl = impl_.get();
  impl->thread->run_blocking([impl, port, &ok] { ok = impl->listen(port); });
  if (!ok) stop();
  return ok;
}

void RpcServer::stop() {
  if (!impl_->thread) return;
  Impl* impl = impl_.get();
  impl->thread->run_blocking([impl] { impl->shut(); });
  impl->thread.reset();
  impl->port = 0;
}

int RpcServer::port() const { return impl_->port; }

void RpcServer::configure(const TcpServer::Settings& settings) {
  const uint32_t cap = impl_->settings.receive_cap;
  impl_->settings = settings;
  impl_->settings.receive_cap = cap;
}

const TcpServer::Settings& RpcServer::settings() const { return impl_->settings; }

void RpcServer::set_max_connections(size_t n) {
  impl_->settings.max_connections = n;
  if (impl_->thread)
    impl_->thread->run_blocking([impl = impl_.get(), n] { impl->server->set_max_connections(n); });
}

void RpcServer::set_max_connections_per_client(size_t n) {
  impl_->settings.max_connections_per_client = n;
  if (impl_->thread)
    impl_->thread->run_blocking([impl = impl_.get(), n] { impl->server->set_max_connections_per_client(n); });
}

void RpcServer::set_call_rules(const CallRules& rules) { impl_->rules = rules; }

const RpcServer::CallRules& RpcServer::call_rules() const { return impl_->rules; }

}  // namespace hall
