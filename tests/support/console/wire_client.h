#pragma once
// A test client that speaks only the wire format: a 4-byte big-endian
// length, then the message. Blocking, with a bounded wait, on plain sockets,
// so it is independent of the program's own network layer.
#include <optional>
#include <string>

#include "platform/text/text.h"

namespace hall::testing {

class WireClient {
 public:
  WireClient() = default;
  ~WireClient();
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;

  // `from`: a local address to connect from (say "127.0.0.2", to act as
  // another machine on the loopback); null lets the system choose.
  bool connect(int port, const char* host = "127.0.0.1", const char* from = nullptr);
  void close();
  bool send(const Bytes& message);
  // The next whole message; nothing when none arrives within `wait_ms`.
  std::optional<Bytes> receive(int wait_ms = 2000);
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace hall::testing
