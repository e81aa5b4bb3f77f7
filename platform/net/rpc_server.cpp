#include "platform/net/rpc_server.h"

#include "platform/events/dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/net/connection_limits.h"
#include "platform/net/framed_socket.h"
#include "platform/net/raw_socket.h"
#include "platform/net/rpc_frame.h"
#include "platform/net/service_thread.h"

namespace hall {
namespace {

// Calls whose bytes are arriving at the same time; others wait, unread, for
// a slot. With the 16 MiB cap this bounds what uploads in progress hold.
// One client address holds one slot at most: one PC cannot take them all.
constexpr size_t kCallsInFlight = 4;
// A call whose bytes stop coming for this long gives its slot up: its
// connection is closed and the call is not taken. Well below the wait limit
// of a caller, so that stalled peers cannot make real uploads time out.
constexpr qint64 kStalledCallMs = 3000;
// Nor may a call trickle: from this age on, a slot whose bytes came slower
// on average than the rate below is ended the same way. A LAN moves
// megabytes a second; a caller waits 10 s for a whole upload anyway.
constexpr qint64 kRateGraceMs = 2000;
constexpr qint64 kMinBytesPerSecond = 128 * 1024;
// A caller waits 10 s for its answer, from its first bytes on, its wait for
// a slot included. A call that at its rate so far cannot be in within 9 s
// of them (a second is left to store the upload and answer) could only run
// into that limit: it is ended the same way, and a waiting call whose 9 s
// have passed is never read.
constexpr qint64 kCallWindowMs = 9000;
// While a caller from another PC waits, a slot is held this long at most
// (judged by the rate as above), so that the waiting call still has 3 s for
// its own bytes; slots go first to the PCs that had one longest ago. Four
// LAN uploads sharing 100 Mbit/s move a 16 MiB call each in about 5 s.
constexpr qint64 kTurnWhileOthersWaitMs = 6000;
constexpr int kSlotCheckMs = 250;
// With no descriptor left for a new caller the listener stays readable; it is
// not watched again until this has passed, or until a caller leaves.
constexpr int kAcceptPauseMs = 100;

// A slot's progress, for the rules above; times on the service's clock.
struct Slot {
  qint64 taken_ms = 0;
  qint64 call_started_ms = 0;  // its first bytes came
  qint64 last_byte_ms = 0;
  qint64 bytes = 0;         // since the slot was taken
  size_t buffered = 0;      // the call's bytes at the last look
  QTimer* check = nullptr;  // a child of the socket
};

struct Waiter {
  FramedSocket* fs;
  qint64 since_ms;  // the call's first bytes came
};

}  // namespace

// Everything but the thread itself is touched on the service thread only.
struct RpcServer::Impl {
  uint32_t cap;
  std::atomic<size_t> max_connections{kMaxConnections};
  std::atomic<size_t> max_per_address{kMaxConnectionsPerAddress};
  std::atomic<int> port{0};
  std::unique_ptr<ServiceThread> thread;
  // Our own accept loop, not QTcpServer's: once its queue has run empty,
  // QTcpServer takes every later accept failure for "try again" and polls a
  // full descriptor table without end.
  int listen_fd = -1;
  QSocketNotifier* listener = nullptr;
  QElapsedTimer clock;
  std::set<FramedSocket*> connections;
  std::map<FramedSocket*, Slot> in_flight;  // reading a call
  std::deque<Waiter> waiting;               // paused until a slot frees
  std::map<FramedSocket*, QString> address_of;
  std::map<QString, size_t> per_address;
  std::map<QString, qint64> last_turn;  // when each PC last took a slot
  Routine routine;
  bool accept_paused = false;
  bool told_accept_pause = false;

  // Those waiting stay in the kernel's queue meanwhile.
  void pause_accepting(int error) {
    if (!told_accept_pause) {
      told_accept_pause = true;
      std::fprintf(stderr, "%s: port %d: %s; new connections wait until a descriptor is free\n",
                   QCoreApplication::applicationName().toUtf8().constData(), int(port), std::strerror(error));
      std::fflush(stderr);
    }
    accept_paused = true;
    listener->setEnabled(false);
    QTimer::singleShot(kAcceptPauseMs, listener, [this] { resume_accepting(); });
  }

  void resume_accepting() {
    if (!accept_paused || !listener) return;
    accept_paused = false;
    listener->setEnabled(true);  // those waiting are reported again
  }

  Impl() { clock.start(); }

  void accept_pending() {
    std::string address;
    int peer_port = 0;
    while (listener && !accept_paused) {
      const int fd = accept_next(listen_fd, &address, &peer_port);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pause_accepting(errno);
        return;
      }
      const QString ip = QString::fromStdString(address);
      if (connections.size() >= max_connections || per_address[ip] >= max_per_address) {
        ::close(fd);
        continue;
      }
      auto* raw = new QTcpSocket;
      if (!raw->setSocketDescriptor(fd)) {
        delete raw;
        ::close(fd);
        continue;
      }
      auto* fs = new FramedSocket(raw, cap);
      fs->keep_reply_path();  // a caller that ends its sending is still answered
      connections.insert(fs);
      address_of[fs] = ip;
      ++per_address[ip];
      fs->on_bytes_in = [this, fs] { admit(fs); };
      fs->on_message = [this, fs](Bytes m) { take_call(fs, std::move(m)); };
      fs->on_closed = [this, fs] { forget(fs); };
    }
  }

  // A connection that starts sending a call takes a slot or waits for one.
  void admit(FramedSocket* fs) {
    if (fs->buffered() == 0) return;
    auto slot = in_flight.find(fs);
    if (slot != in_flight.end()) {
      count_bytes(fs, slot->second);  // bytes came: the call is making progress
      return;
    }
    const qint64 now = clock.elapsed();
    if (can_take_slot(fs)) {
      take_slot(fs, now);
    } else {
      fs->set_paused(true);
      if (!is_waiting(fs)) waiting.push_back({fs, now});
    }
  }

  bool is_waiting(FramedSocket* fs) const {
    return std::any_of(waiting.begin(), waiting.end(), [&](const Waiter& w) { return w.fs == fs; });
  }

  bool pc_has_slot(const QString& ip) const {
    return std::any_of(in_flight.begin(), in_flight.end(),
                       [&](const auto& f) { return address_of.at(f.first) == ip; });
  }

  bool can_take_slot(FramedSocket* fs) const {
    return in_flight.size() < kCallsInFlight && !pc_has_slot(address_of.at(fs));
  }

  // A caller from a PC other than fs's waits for a slot it could take.
  bool another_pc_waits(FramedSocket* fs) const {
    const QString& ip = address_of.at(fs);
    return std::any_of(waiting.begin(), waiting.end(), [&](const Waiter& w) {
      const QString& other = address_of.at(w.fs);
      return other != ip && !pc_has_slot(other);
    });
  }

  void take_slot(FramedSocket* fs, qint64 call_started_ms) {
    Slot& slot = in_flight[fs];
    start_call(fs, slot, call_started_ms);
    slot.check = new QTimer(fs);
    QObject::connect(slot.check, &QTimer::timeout, fs, [this, fs] { check_slot(fs); });
    slot.check->start(kSlotCheckMs);
  }

  void start_call(FramedSocket* fs, Slot& slot, qint64 call_started_ms) {
    const qint64 now = clock.elapsed();
    slot.taken_ms = now;
    slot.call_started_ms = call_started_ms;
    slot.last_byte_ms = now;
    slot.bytes = 0;
    slot.buffered = fs->buffered();
    last_turn[address_of.at(fs)] = now;
  }

  void count_bytes(FramedSocket* fs, Slot& slot) {
    const size_t now = fs->buffered();
    if (now > slot.buffered) {
      slot.bytes += qint64(now - slot.buffered);
      slot.last_byte_ms = clock.elapsed();
    }
    slot.buffered = now;
  }

  // Ends a call that has stalled, trickles slower than the minimum rate, or
  // cannot end in time; and the waiting calls whose time is up.
  void check_slot(FramedSocket* fs) {
    drop_late_waiters();
    auto it = in_flight.find(fs);
    if (it == in_flight.end() || !connections.count(fs) || fs->buffered() == 0) return;
    const Slot& slot = it->second;
    const qint64 now = clock.elapsed();
    const qint64 age = now - slot.taken_ms;
    const bool stalled = now - slot.last_byte_ms >= kStalledCallMs;
    const bool trickling = age >= kRateGraceMs && slot.bytes * 1000 < kMinBytesPerSecond * age;
    if (!stalled && !trickling && !too_late(fs, slot, now)) return;
    fs->close();  // the call is dropped and its slot freed
    forget(fs);
  }

  // Whether the call, at its rate so far, cannot be in by the time it must.
  bool too_late(FramedSocket* fs, const Slot& slot, qint64 now) const {
    qint64 end_by = slot.call_started_ms + kCallWindowMs;
    if (another_pc_waits(fs)) end_by = std::min(end_by, slot.taken_ms + kTurnWhileOthersWaitMs);
    if (now >= end_by) return true;
    const qint64 age = now - slot.taken_ms;
    if (age < kRateGraceMs || slot.bytes == 0) return false;  // too early to judge; or trickling
    return now + qint64(fs->still_to_come()) * age / slot.bytes > end_by;
  }

  void drop_late_waiters() {
    const qint64 now = clock.elapsed();
    std::vector<FramedSocket*> late;
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (now - it->since_ms < kCallWindowMs) {
        ++it;
        continue;
      }
      late.push_back(it->fs);
      it = waiting.erase(it);
    }
    for (FramedSocket* fs : late) {
      fs->close();
      forget(fs);
    }
  }

  void free_slot(FramedSocket* fs) {
    auto it = in_flight.find(fs);
    if (it == in_flight.end()) return;
    it->second.check->stop();
    it->second.check->deleteLater();  // we may be inside its own timeout
    in_flight.erase(it);
  }

  // Reads again from the event loop, never inside a running call.
  void resume(FramedSocket* fs) {
    QPointer<FramedSocket> guard(fs);
    QTimer::singleShot(0, fs, [this, guard] {
      if (guard && connections.count(guard.data())) guard->set_paused(false);
    });
  }

  // After a call was taken, or a connection ended: hand free slots on.
  void release(FramedSocket* fs) {
    const bool open = connections.count(fs) > 0;
    auto slot = in_flight.find(fs);
    if (open && fs->buffered() > 0) {  // its next call is under way
      if (slot == in_flight.end()) return;  // it waits already
      if (!another_pc_waits(fs)) return start_call(fs, slot->second, clock.elapsed());
      free_slot(fs);  // it queues behind the PCs that wait
      fs->set_paused(true);
      waiting.push_back({fs, clock.elapsed()});
    } else {
      free_slot(fs);
      auto queued = std::find_if(waiting.begin(), waiting.end(), [&](const Waiter& w) { return w.fs == fs; });
      if (open && queued != waiting.end()) {  // its call was taken before it was paused
        waiting.erase(queued);
        resume(fs);
      }
    }
    hand_out();
  }

  // Free slots go to the waiting calls of the PCs that had one longest ago
  // (or never), the longest waiting first among them.
  void hand_out() {
    while (in_flight.size() < kCallsInFlight) {
      auto next = waiting.end();
      qint64 next_turn = 0;
      for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (!can_take_slot(it->fs)) continue;  // its PC has a call under way
        auto turn = last_turn.find(address_of.at(it->fs));
        const qint64 t = turn == last_turn.end() ? std::numeric_limits<qint64>::min() : turn->second;
        if (next == waiting.end() || t < next_turn) {
          next = it;
          next_turn = t;
        }
      }
      if (next == waiting.end()) return;
      const Waiter w = *next;
      waiting.erase(next);
      take_slot(w.fs, w.since_ms);
      resume(w.fs);
    }
  }

  void take_call(FramedSocket* fs, Bytes message) {
    std::optional<RpcMessage> call = decode_rpc(std::move(message));
    if (!call) {  // not a call at all: this peer speaks something else
      fs->close();
      forget(fs);
      return;
    }
    if (fs->peer_gone()) {  // the caller gave up (reset) before its turn: nobody waits for it
      release(fs);
      return;
    }
    std::optional<Bytes> result;
    try {
      if (routine) result = routine(RpcCall{call->name, std::move(call->body), fs->peer()});
    } catch (...) {
      report_handler_failure(std::current_exception());
      result.reset();  // an unanswered call, not a dead service
    }
    if (result && connections.count(fs)) {
      std::optional<Bytes> head = encode_rpc(call->name, {});
      if (head) fs->send(*head, *result);
    }
    release(fs);
  }

  void forget(FramedSocket* fs) {
    if (!connections.erase(fs)) return;
    resume_accepting();  // its descriptors come free
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [&](const Waiter& w) { return w.fs == fs; }),
                  waiting.end());
    free_slot(fs);
    release(fs);
    auto ip = address_of.find(fs);
    if (ip != address_of.end()) {
      if (--per_address[ip->second] == 0) {
        per_address.erase(ip->second);
        last_turn.erase(ip->second);
      }
      address_of.erase(ip);
    }
    fs->deleteLater();
  }

  void shut() {
    for (FramedSocket* fs : connections) {
      fs->on_closed = nullptr;
      fs->close();
      fs->deleteLater();  // the thread's end deletes it
    }
    connections.clear();
    in_flight.clear();
    waiting.clear();
    address_of.clear();
    per_address.clear();
    last_turn.clear();
    delete listener;
    listener = nullptr;
    if (listen_fd >= 0) ::close(listen_fd);
    listen_fd = -1;
  }
};

RpcServer::RpcServer(uint32_t receive_cap) : impl_(std::make_unique<Impl>()) {
  impl_->cap = receive_cap;
}

RpcServer::~RpcServer() { stop(); }

bool RpcServer::start(int port, Routine routine) {
  stop();
  if (port < 0 || port > 65535) return false;
  raise_open_file_limit(2 * impl_->max_connections);  // two descriptors each: keep_reply_path
  impl_->thread = std::make_unique<ServiceThread>();
  impl_->routine = std::move(routine);
  bool ok = false;
  Impl* impl = impl_.get();
  impl->thread->run_blocking([impl, port, &ok] {
    int bound = 0;
    impl->listen_fd = listen_on(port, kListenBacklog, &bound);
    ok = impl->listen_fd >= 0;
    if (!ok) return;
    impl->port = bound;
    impl->listener = new QSocketNotifier(impl->listen_fd, QSocketNotifier::Read);
    QObject::connect(impl->listener, &QSocketNotifier::activated, [impl] { impl->accept_pending(); });
  });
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

void RpcServer::set_max_connections(size_t n) { impl_->max_connections = n; }

void RpcServer::set_max_connections_per_address(size_t n) { impl_->max_per_address = n; }

}  // namespace hall
