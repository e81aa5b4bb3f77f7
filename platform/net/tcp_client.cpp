#include "platform/net/tcp_client.h"

#include <QEventLoop>
#include <QTimer>
#include <utility>

#include "platform/events/dispatch.h"
#include "platform/net/framed_socket.h"

namespace hall {

struct TcpClient::Impl {
  TcpClient* owner;
  uint32_t cap;
  FramedSocket* socket = nullptr;
  size_t queued = 0;  // arrivals waiting for their handler
  std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);

  ~Impl() {
    *alive = nullptr;
    drop();
  }

  void drop() {
    if (!socket) return;
    socket->on_closed = nullptr;
    socket->on_message = nullptr;
    socket->close();
    socket->deleteLater();
    socket = nullptr;
  }

  // Arrivals and the close reach their handlers from the event loop, in
  // their order, never inside the socket's own signal.
  void arrived(Bytes message) {
    // Stop reading while many arrivals wait: the server's sends pile up in
    // the kernel, not here.
    if (++queued > 64) socket->set_paused(true);
    deliver_later([alive = alive, s = socket, message = std::move(message)] {
      Impl* self = *alive;
      if (!self) return;
      if (self->queued > 0) --self->queued;
      if (self->queued <= 32 && self->socket == s) s->set_paused(false);
      TcpClient& c = *self->owner;
      auto handler = c.on_data_arrived;
      Bytes outer = std::exchange(c.current_data_, message);
      try {
        if (handler) handler(message);
      } catch (...) {
        report_handler_failure(std::current_exception());
      }
      if (!*alive) return;
      c.current_data_ = std::move(outer);
    });
  }

  void closed_by_peer() {
    // The ended socket stays (sending on it does nothing) until the close
    // is handled, after the arrivals that came before it.
    FramedSocket* gone = socket;
    deliver_later([alive = alive, gone] {
      Impl* self = *alive;
      if (!self || self->socket != gone) return;  // reconnected or closed since
      self->socket = nullptr;
      gone->deleteLater();
      auto handler = self->owner->on_disconnected;
      if (handler) handler();
    });
  }
};

TcpClient::TcpClient(uint32_t receive_cap) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->cap = receive_cap;
}

TcpClient::~TcpClient() = default;

bool TcpClient::connect(const Text& host, int port, int wait_ms) {
  impl_->drop();
  impl_->queued = 0;
  if (port <= 0 || port > 65535) return false;
  auto* raw = new QTcpSocket;
  auto* fs = new FramedSocket(raw, impl_->cap);
  impl_->socket = fs;
  Impl* impl = impl_.get();
  fs->on_message = [impl](Bytes m) { impl->arrived(std::move(m)); };

  QEventLoop loop;
  bool ok = false;
  QObject::connect(raw, &QTcpSocket::connected, &loop, [&] {
    ok = true;
    loop.quit();
  });
  QObject::connect(raw, &QTcpSocket::errorOccurred, &loop, [&] { loop.quit(); });
  QTimer::singleShot(wait_ms, &loop, &QEventLoop::quit);
  raw->connectToHost(QString::fromUtf8(host.to_utf8()), quint16(port));
  if (raw->state() != QAbstractSocket::UnconnectedState) loop.exec();

  if (!ok || impl_->socket != fs || !fs->open()) {
    if (impl_->socket == fs) impl_->drop();
    return false;
  }
  fs->on_closed = [impl] { impl->closed_by_peer(); };
  return true;
}

bool TcpClient::send(const Bytes& message) { return impl_->socket && impl_->socket->send(message); }

void TcpClient::disconnect() { impl_->drop(); }

bool TcpClient::connected() const { return impl_->socket && impl_->socket->open(); }

}  // namespace hall
