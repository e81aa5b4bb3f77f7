/*
 * connect opens a blocking IPv4 socket, optionally bound to a chosen local address, and turns off
 * Nagle's delay so small frames leave at once. send writes the length prefix and message until
 * every byte is out. receive returns whole frames from buffer_; otherwise it alternates running
 * this process's Qt events with a 2 ms poll of the socket, so a server in the same process can
 * answer. connect calls close first, so a reused client starts without old bytes.
 */
#include "tests/support/console/wire_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstring>

namespace hall::testing {

WireClient::~WireClient() { close(); }

bool WireClient::connect(int port, const char* host, const char* from) {
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return false;
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      close();
      return false;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host, &addr.sin_addr);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close();
    return false;
  }
  int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

void WireClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

bool WireClient::send(const Bytes& message) {
  if (fd_ < 0) return false;
  // A 5-byte message goes out as 00 00 00 05 followed by its 5 bytes.
  uint32_t n = htonl(static_cast<uint32_t>(message.size()));
  std::string frame(reinterpret_cast<const char*>(&n), 4);
  frame += message;
  size_t done = 0;
  while (done < frame.size()) {
    // With MSG_NOSIGNAL, a closed peer makes send return false instead of raising SIGPIPE in the
    // test process.
    ssize_t k = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (k <= 0) return false;
    done += static_cast<size_t>(k);
  }
  return true;
}

std::optional<Bytes> WireClient::receive(int wait_ms) {
  QElapsedTimer t;
  t.start();
  while (true) {
    if (buffer_.size() >= 4) {
      uint32_t n;
      std::memcpy(&n, buffer_.data(), 4);
      n = ntohl(n);
      // Takes one frame and leaves the rest. With 4+3+2 bytes buffered and a prefix of 3, it
      // returns 3 bytes and keeps 2.
      if (buffer_.size() >= 4 + static_cast<size_t>(n)) {
        Bytes msg = buffer_.substr(4, n);
        buffer_.erase(0, 4 + static_cast<size_t>(n));
        return msg;
      }
    }
    // Checked only after the buffer, so frames already buffered are still returned after a close
    // or timeout.
    if (fd_ < 0 || t.elapsed() > wait_ms) return std::nullopt;
    // Let the server in this process run, then look at the socket.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 2) > 0) {
      char buf[65536];
      ssize_t k = ::recv(fd_, buf, sizeof buf, 0);
      if (k <= 0) {
        // End of stream or error: close also drops any partial frame, so later calls return
        // nothing at once.
        close();
        return std::nullopt;
      }
      buffer_.append(buf, static_cast<size_t>(k));
    }
  }
}

}  // namespace hall::testing
