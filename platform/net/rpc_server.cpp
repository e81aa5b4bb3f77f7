#include "platform/net/rpc_server.h"

#include <QTcpServer>
#include <atomic>
#include <set>

#include "platform/net/framed_socket.h"
#include "platform/net/rpc_frame.h"
#include "platform/net/service_thread.h"

namespace hall {

// Everything but the thread itself is touched on the service thread only.
struct RpcServer::Impl {
  uint32_t cap;
  std::atomic<size_t> max_connections{8};
  std::atomic<int> port{0};
  std::unique_ptr<ServiceThread> thread;
  QTcpServer* listener = nullptr;
  std::set<FramedSocket*> connections;
  Routine routine;

  void accept_pending() {
    while (listener->hasPendingConnections()) {
      QTcpSocket* raw = listener->nextPendingConnection();
      if (connections.size() >= max_connections) {
        raw->abort();
        raw->deleteLater();
        continue;
      }
      auto* fs = new FramedSocket(raw, cap);
      connections.insert(fs);
      fs->on_message = [this, fs](Bytes m) { take_call(fs, std::move(m)); };
      fs->on_closed = [this, fs] { forget(fs); };
    }
  }

  void take_call(FramedSocket* fs, Bytes message) {
    std::optional<RpcMessage> call = decode_rpc(std::move(message));
    if (!call) {  // not a call at all: this peer speaks something else
      fs->close();
      forget(fs);
      return;
    }
    std::optional<Bytes> result;
    try {
      if (routine) result = routine(RpcCall{call->name, std::move(call->body), fs->peer()});
    } catch (...) {
      result.reset();  // an unanswered call, not a dead service
    }
    if (!result || !connections.count(fs)) return;
    std::optional<Bytes> head = encode_rpc(call->name, {});
    if (head) fs->send(*head, *result);
  }

  void forget(FramedSocket* fs) {
    if (connections.erase(fs)) fs->deleteLater();
  }

  void shut() {
    for (FramedSocket* fs : connections) {
      fs->on_closed = nullptr;
      fs->close();
      fs->deleteLater();  // the thread's end deletes it
    }
    connections.clear();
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
  impl_->thread = std::make_unique<ServiceThread>();
  impl_->routine = std::move(routine);
  bool ok = false;
  Impl* impl = impl_.get();
  impl->thread->run_blocking([impl, port, &ok] {
    impl->listener = new QTcpServer;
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

}  // namespace hall
