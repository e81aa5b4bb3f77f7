#pragma once
// Inside the network layer only (Qt): one TCP connection carrying framed
// messages, for the TCP and remote-call clients.
#include <QObject>
#include <QTcpSocket>
#include <functional>

#include "platform/net/framer.h"
#include "platform/text/text.h"

namespace hall {

// "ip:port" of an address; IPv4 addresses mapped into IPv6 are written as
// plain IPv4.
Text address_text(const QHostAddress& address, quint16 port);
// The address alone, written the same way.
QString host_text(const QHostAddress& address);

// Limits that keep one connection's memory bounded.
constexpr qint64 kSocketReadChunk = 256 * 1024;     // Qt's read buffer
constexpr qint64 kMaxUnsentBytes = 48ll << 20;      // a peer that never reads

class FramedSocket : public QObject {
 public:
  // Takes the socket (connected or connecting) as its child.
  FramedSocket(QTcpSocket* socket, uint32_t receive_cap, QObject* parent = nullptr);

  // Whole messages as they arrive, on this object's thread.
  std::function<void(Bytes)> on_message;
  // Once, when the connection ended for any reason but `close`: the peer
  // closed it, it broke, the peer sent a length above the cap, or it read
  // too slowly. Messages that came before it were all passed on first.
  std::function<void()> on_closed;

  // Frames head + body as one message. False (and the connection closed)
  // when it is not open or the peer has left too much unread.
  bool send(const Bytes& head, const Bytes& body = {});
  // Ends the connection without calling on_closed.
  void close();
  // Ends it with a reset, as a caller that gives up: the other side then
  // knows that nobody waits for an answer any more.
  void abandon();
  bool open() const;
  const Text& peer() const { return peer_; }
  QTcpSocket* socket() const { return socket_; }

  // While paused no bytes are taken from the socket, so the kernel's
  // buffers push back on the peer.
  void set_paused(bool paused);
  bool paused() const { return paused_; }

 private:
  void read_available();
  void finish();  // the connection ended: take what is left, then end
  void end();

  QTcpSocket* socket_;
  Framer framer_;
  Text peer_;
  bool paused_ = false;
  bool ended_ = false;
};

}  // namespace hall
