#include "platform/net/framed_socket.h"

#include <QHostAddress>
#include <QPointer>
#include <sys/socket.h>

#include <algorithm>

#include "platform/net/raw_socket.h"

namespace hall {

QString host_text(const QHostAddress& address) {
  bool v4 = false;
  quint32 ip4 = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : address.toString();
}

Text address_text(const QHostAddress& address, quint16 port) {
  return Text::from_utf8((host_text(address) + ':' + QString::number(port)).toStdString());
}

FramedSocket::FramedSocket(QTcpSocket* socket, uint32_t receive_cap, QObject* parent)
    : QObject(parent), socket_(socket), framer_(receive_cap) {
  socket_->setParent(this);
  socket_->setReadBufferSize(kSocketReadChunk);
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);  // else replies wait ~40 ms
  if (socket_->state() == QAbstractSocket::ConnectedState)
    peer_ = address_text(socket_->peerAddress(), socket_->peerPort());
  connect(socket_, &QTcpSocket::connected, this, [this] {
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    peer_ = address_text(socket_->peerAddress(), socket_->peerPort());
  });
  connect(socket_, &QTcpSocket::readyRead, this, [this] { read_available(); });
  connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(); });
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    if (socket_->state() != QAbstractSocket::ConnectedState) finish();
  });
}

bool FramedSocket::open() const {
  return !ended_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool FramedSocket::send(const Bytes& head, const Bytes& body) {
  const uint64_t size = uint64_t{head.size()} + body.size();
  if (size > 0xFFFFFFFFu) return false;
  if (!open()) return false;
  if (socket_->bytesToWrite() + qint64(size) > kMaxUnsentBytes) {
    socket_->abort();  // it does not read: drop it before it costs memory
    end();
    return false;
  }
  char len[4];
  put_frame_header(static_cast<uint32_t>(size), len);
  const char* parts[3] = {len, head.data(), body.data()};
  size_t sizes[3] = {4, head.size(), body.size()};
  // With nothing waiting to go out, the message goes to the kernel at once.
  // Handing it to Qt's buffer would register a write notifier and remove it
  // again on the next turn of the event loop, and with a thousand sockets
  // each of those costs a walk over all of them.
  if (socket_->bytesToWrite() == 0) {
    // A full buffer or a broken connection leaves everything to Qt, which
    // waits for room or reports the error the usual way.
    const long taken = send_parts(int(socket_->socketDescriptor()), parts, sizes, 3);
    size_t sent = taken > 0 ? size_t(taken) : 0;
    for (int i = 0; i < 3; ++i) {
      const size_t n = std::min(sent, sizes[i]);
      parts[i] += n;
      sizes[i] -= n;
      sent -= n;
    }
  }
  for (int i = 0; i < 3; ++i)  // what the kernel did not take, Qt sends later
    if (sizes[i] > 0) socket_->write(parts[i], qint64(sizes[i]));
  return true;
}

void FramedSocket::close() {
  ended_ = true;
  socket_->abort();
}

void FramedSocket::abandon() {
  const int fd = open() ? int(socket_->socketDescriptor()) : -1;
  if (fd >= 0) {
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  close();
}

void FramedSocket::set_paused(bool paused) {
  paused_ = paused;
  if (!paused_) read_available();
}

void FramedSocket::read_available() {
  QPointer<FramedSocket> self(this);  // a message handler may close us
  char chunk[64 * 1024];
  // A reset peer's socket is closed already: nothing is left to read.
  while (!paused_ && !ended_ && socket_->isOpen()) {
    qint64 n = socket_->read(chunk, sizeof chunk);
    if (n <= 0) break;
    const bool good = framer_.feed(chunk, size_t(n));
    Bytes message;
    while (framer_.next(message)) {
      if (on_message) on_message(std::move(message));
      if (!self || ended_) return;
      message.clear();
    }
    if (!good) {
      socket_->abort();  // a length above the cap
      end();
      return;
    }
  }
}

void FramedSocket::finish() {
  paused_ = false;  // what the peer sent before it left still counts
  QPointer<FramedSocket> self(this);
  read_available();
  if (self) end();
}

void FramedSocket::end() {
  if (ended_) return;
  ended_ = true;
  if (on_closed) on_closed();  // deletes this object later, never at once
}

}  // namespace hall
