#include "platform/net/rpc_server.h"

#include "platform/events/dispatch.h"

#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <atomic>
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
constexpr size_t kCallsInFlight = 4;
// A call whose bytes stop coming for this long gives its slot up: its
// connection is closed and the call is not taken. Well below the wait limit
// of a caller, so that stalled peers cannot make real uploads time out.
constexpr int kStalledCallMs = 3000;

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
  std::set<FramedSocket*> in_flight;   // reading a call
  std::deque<FramedSocket*> waiting;   // paused until a slot frees
  std::map<FramedSocket*, QString> address_of;
  std::map<QString, size_t> per_address;
  std::map<FramedSocket*, QTimer*> stall_timer;  // one per call in flight
  Routine routine;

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
    if (in_flight.count(fs)) {
      watch(fs);  // bytes came: the call is making progress
      return;
    }
    if (in_flight.size() < kCallsInFlight) {
      in_flight.insert(fs);
      watch(fs);
    } else {
      fs->set_paused(true);
      if (std::find(waiting.begin(), waiting.end(), fs) == waiting.end()) waiting.push_back(fs);
    }
  }

  // (Re)starts the count-down of a call in flight.
  void watch(FramedSocket* fs) {
    QTimer*& t = stall_timer[fs];
    if (t == nullptr) {
      t = new QTimer(fs);
      t->setSingleShot(true);
      QObject::connect(t, &QTimer::timeout, fs, [this, fs] {
        if (!connections.count(fs) || !in_flight.count(fs) || fs->buffered() == 0) return;
        fs->close();  // stalled: the call is dropped and its slot freed
        forget(fs);
      });
    }
    t->start(kStalledCallMs);
  }

  void unwatch(FramedSocket* fs) {
    auto it = stall_timer.find(fs);
    if (it == stall_timer.end()) return;
    it->second->stop();
  }

  // After a call was taken, or a connection ended: hand free slots on. The
  // resumed reads run from the event loop, never inside a running call.
  void release(FramedSocket* fs) {
    if (connections.count(fs) && fs->buffered() > 0) return;  // the next call is under way
    in_flight.erase(fs);
    unwatch(fs);
    while (in_flight.size() < kCallsInFlight && !waiting.empty()) {
      FramedSocket* next = waiting.front();
      waiting.pop_front();
      in_flight.insert(next);
      watch(next);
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
    if (fs->peer_gone()) {  // the caller gave up before its turn: nobody waits for it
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
    waiting.erase(std::remove(waiting.begin(), waiting.end(), fs), waiting.end());
    stall_timer.erase(fs);  // a child of the socket: goes with it
    auto ip = address_of.find(fs);
    if (ip != address_of.end()) {
      if (--per_address[ip->second] == 0) per_address.erase(ip->second);
      address_of.erase(ip);
    }
    release(fs);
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
    stall_timer.clear();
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
  raise_open_file_limit();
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
