#include "platform/net/rpc_server.h"

#include "platform/events/dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "platform/net/connection_limits.h"
#include "platform/net/framed_socket.h"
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
constexpr int kSlotCheckMs = 250;
// With no descriptor left for a new caller, Qt stops accepting for good; the
// service takes callers again after this, or as soon as a caller leaves.
constexpr int kAcceptPauseMs = 100;

// A slot's progress, for the two rules above.
struct Slot {
  QElapsedTimer age;
  qint64 last_byte_ms = 0;  // on `age`
  qint64 bytes = 0;         // since the slot was taken
  size_t buffered = 0;      // the call's bytes at the last look
  QTimer* check = nullptr;  // a child of the socket
};

}  // namespace

// Everything but the thread itself is touched on the service thread only.
struct RpcServer::Impl {
  uint32_t cap;
  std::atomic<size_t> max_connections{kMaxConnections};
  std::atomic<size_t> max_per_address{kMaxConnectionsPerAddress};
  std::atomic<int> port{0};
  std::unique_ptr<ServiceThread> thread;
  QTcpServer* listener = nullptr;
  std::set<FramedSocket*> connections;
  std::map<FramedSocket*, Slot> in_flight;  // reading a call
  std::deque<FramedSocket*> waiting;   // paused until a slot frees
  std::map<FramedSocket*, QString> address_of;
  std::map<QString, size_t> per_address;
  Routine routine;
  bool accept_paused = false;
  bool told_accept_pause = false;

  // Those waiting stay in the kernel's queue meanwhile.
  void pause_accepting() {
    if (!told_accept_pause) {
      told_accept_pause = true;
      std::fprintf(stderr, "%s: port %d: %s; new connections wait until a descriptor is free\n",
                   QCoreApplication::applicationName().toUtf8().constData(), int(port),
                   listener->errorString().toUtf8().constData());
      std::fflush(stderr);
    }
    accept_paused = true;
    QTimer::singleShot(kAcceptPauseMs, listener, [this] { resume_accepting(); });
  }

  void resume_accepting() {
    if (!accept_paused || !listener) return;
    accept_paused = false;
    listener->resumeAccepting();
  }

  void accept_pending() {
    while (listener->hasPendingConnections()) {
      QTcpSocket* raw = listener->nextPendingConnection();
      const QString ip = host_text(raw->peerAddress());
      if (connections.size() >= max_connections || per_address[ip] >= max_per_address) {
        raw->abort();
        raw->deleteLater();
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
    if (can_take_slot(fs)) {
      take_slot(fs);
    } else {
      fs->set_paused(true);
      if (std::find(waiting.begin(), waiting.end(), fs) == waiting.end()) waiting.push_back(fs);
    }
  }

  bool can_take_slot(FramedSocket* fs) const {
    if (in_flight.size() >= kCallsInFlight) return false;
    const QString& ip = address_of.at(fs);
    return std::none_of(in_flight.begin(), in_flight.end(),
                        [&](const auto& f) { return address_of.at(f.first) == ip; });
  }

  void take_slot(FramedSocket* fs) {
    Slot& slot = in_flight[fs];
    slot.age.start();
    slot.buffered = fs->buffered();
    slot.check = new QTimer(fs);
    QObject::connect(slot.check, &QTimer::timeout, fs, [this, fs] { check_slot(fs); });
    slot.check->start(kSlotCheckMs);
  }

  void count_bytes(FramedSocket* fs, Slot& slot) {
    const size_t now = fs->buffered();
    if (now > slot.buffered) {
      slot.bytes += qint64(now - slot.buffered);
      slot.last_byte_ms = slot.age.elapsed();
    }
    slot.buffered = now;
  }

  // Ends a call that has stalled, or trickles slower than the minimum rate.
  void check_slot(FramedSocket* fs) {
    auto it = in_flight.find(fs);
    if (it == in_flight.end() || !connections.count(fs) || fs->buffered() == 0) return;
    const Slot& slot = it->second;
    const qint64 age = slot.age.elapsed();
    const bool stalled = age - slot.last_byte_ms >= kStalledCallMs;
    const bool trickling = age >= kRateGraceMs && slot.bytes * 1000 < kMinBytesPerSecond * age;
    if (!stalled && !trickling) return;
    fs->close();  // the call is dropped and its slot freed
    forget(fs);
  }

  void free_slot(FramedSocket* fs) {
    auto it = in_flight.find(fs);
    if (it == in_flight.end()) return;
    it->second.check->stop();
    it->second.check->deleteLater();  // we may be inside its own timeout
    in_flight.erase(it);
  }

  // After a call was taken, or a connection ended: hand free slots on. The
  // resumed reads run from the event loop, never inside a running call.
  void release(FramedSocket* fs) {
    if (connections.count(fs) && fs->buffered() > 0) return;  // the next call is under way
    free_slot(fs);
    for (auto it = waiting.begin(); it != waiting.end() && in_flight.size() < kCallsInFlight;) {
      FramedSocket* next = *it;
      if (!can_take_slot(next)) {  // its PC has a call under way: it waits on
        ++it;
        continue;
      }
      it = waiting.erase(it);
      take_slot(next);
      QPointer<FramedSocket> guard(next);
      QTimer::singleShot(0, next, [this, guard] {
        if (guard && connections.count(guard.data())) guard->set_paused(false);
      });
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
    waiting.erase(std::remove(waiting.begin(), waiting.end(), fs), waiting.end());
    free_slot(fs);
    release(fs);
    auto ip = address_of.find(fs);
    if (ip != address_of.end()) {
      if (--per_address[ip->second] == 0) per_address.erase(ip->second);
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
    delete listener;
    listener = nullptr;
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
    impl->listener = new QTcpServer;
    impl->listener->setListenBacklogSize(kListenBacklog);
    ok = impl->listener->listen(QHostAddress::Any, quint16(port));
    if (!ok) return;
    impl->port = impl->listener->serverPort();
    QObject::connect(impl->listener, &QTcpServer::newConnection, [impl] { impl->accept_pending(); });
    QObject::connect(impl->listener, &QTcpServer::acceptError, [impl](QAbstractSocket::SocketError e) {
      if (e == QAbstractSocket::SocketResourceError) impl->pause_accepting();
    });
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
