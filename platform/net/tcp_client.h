#pragma once
// The TCP client component: one framed connection to a server. Every event
// reaches its handler through `deliver` on the user-interface thread.
#include <functional>
#include <memory>

#include "platform/net/frame_limits.h"
#include "platform/text/text.h"

namespace hall {

class TcpClient {
 public:
  explicit TcpClient(uint32_t receive_cap = kClientReceiveCap);
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Connects to a host name or address, after closing any open connection.
  // Waits at most `wait_ms` (windows keep painting, no handler starts);
  // true when connected.
  bool connect(const Text& host, int port, int wait_ms = 5000);
  // Sends one message; false when not connected.
  bool send(const Bytes& message);
  // Closes the connection without calling on_disconnected.
  void disconnect();
  bool connected() const;

  std::function<void(const Bytes& message)> on_data_arrived;
  // The server closed the connection, it broke, or the server sent a
  // message above the cap. Arrivals before it are handled first.
  std::function<void()> on_disconnected;

  // The arrival being handled (valid inside on_data_arrived).
  const Bytes& data() const { return current_data_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  Bytes current_data_;
};

inline bool tcp_client_connect(TcpClient& c, const Text& host, int port) {
  return c.connect(host, port);
}
inline bool tcp_client_send(TcpClient& c, const Bytes& message) { return c.send(message); }
inline const Bytes& tcp_client_data(const TcpClient& c) { return c.data(); }

}  // namespace hall
