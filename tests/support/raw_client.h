#pragma once
// A client as plain blocking-free system calls, for tests that need what a
// QTcpSocket hides: a peer that never reads, one that ends its sending
// half, one that resets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/text/text.h"

namespace hall {

struct RawClient {
  int fd = -1;
  std::string in;  // bytes read and not taken yet

  RawClient() = default;
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  ~RawClient() { close(); }

  // Connects from `from` (a loopback address standing for a PC) without
  // waiting; `receive_buffer` > 0 keeps the kernel from reading much ahead;
  // `local_port` > 0 is the client's own port (one that reconnects).
  bool connect(int port, const char* from = "127.0.0.1", int receive_buffer = 0, int local_port = 0) {
    return make(from, receive_buffer, local_port) && connect_to(port);
  }
  // The two halves of `connect`: the socket (a descriptor of the test's),
  // then the connection (none more).
  bool make(const char* from = "127.0.0.1", int receive_buffer = 0, int local_port = 0) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    const int one = 1;
    if (local_port > 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(local_port));
    ::inet_pton(AF_INET, from, &a.sin_addr);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // The client's own port (0 when it has none yet).
  int local_port() const {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0 ? ntohs(a.sin_port) : 0;
  }
  // The next whole message, waiting at most `timeout_ms` for it.
  bool receive(Bytes& message, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (!take(message)) {
      if (!pump() || t.elapsed() > timeout_ms) return false;
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 10);
    }
    return true;
  }
  bool connect_to(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    a.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return true;
  }
  bool write(const Bytes& b) {
    size_t done = 0;
    while (done < b.size()) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 3000) <= 0) return false;
      const ssize_t n = ::send(fd, b.data() + done, b.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  void end_sending() { ::shutdown(fd, SHUT_WR); }
  // Closes with a reset, as a program that gives up does.
  void reset() {
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close();
  }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Reads what has come, at most `max` bytes; false once the server closed.
  bool pump(size_t max = 1u << 30) {
    char chunk[64 * 1024];
    while (max > 0) {
      const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, max), MSG_DONTWAIT);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      in.append(chunk, size_t(n));
      max -= size_t(n);
    }
    return true;
  }
  // Reads until the server closes or the time is up (another process
  // serves); true when it closed.
  bool read_until_closed(int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeout_ms) {
      if (!pump()) return true;
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 10);
    }
    return false;
  }
  // The next whole message already read.
  bool take(Bytes& message) {
    if (in.size() < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const size_t len = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
    if (in.size() < 4 + len) return false;
    message = in.substr(4, len);
    in.erase(0, 4 + len);
    return true;
  }
};

}  // namespace hall
