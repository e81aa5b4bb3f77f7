/*
 * Client side of the bench's wire protocol. Conn opens a nonblocking TCP socket bound to a per-PC
 * loopback source address and sends with deadlines. Replies arrive as 4-byte big-endian
 * length-prefixed frames: pump drains the socket into the in_ buffer, take_buffered cuts one whole
 * frame off its front, and read and read_tagged loop over the two until a frame, a close or a
 * timeout. Free helpers build GBK text, frames and rpc upload calls, unpack compressed replies,
 * and format and print one aligned result line per figure.
 */
#include "tests/bench/busy_hall/wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "platform/net/compression.h"
#include "platform/net/rpc_frame.h"
#include "platform/text/text.h"

namespace busy {

// The steady clock is used so that measured intervals cannot jump when the wall clock is set.
double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string gbk(const char* utf8) { return hall::Text::from_utf8(utf8).gbk(); }

// Example: a 5-byte message becomes 00 00 00 05 followed by the 5 bytes.
std::string frame(const std::string& message) {
  uint32_t n = htonl(uint32_t(message.size()));
  return std::string(reinterpret_cast<const char*>(&n), 4) + message;
}

in_addr_t pc_address(int pc) {
  // 250 PCs per third byte; the fourth byte runs 2..251.
  uint32_t a = (127u << 24) | (uint32_t((pc - 1) / 250) << 8) | uint32_t(2 + (pc - 1) % 250);
  return htonl(a);
}

std::string pc_ip(int pc) {
  in_addr a{pc_address(pc)};
  char buf[INET_ADDRSTRLEN];
  return ::inet_ntop(AF_INET, &a, buf, sizeof buf);
}

namespace {

// Milliseconds left until `deadline` (seconds), at least 0.
int ms_left(double deadline) {
  double left = deadline - now_s();
  // Rounding up keeps 0.4 ms left at 1 ms; truncating would give 0, which poll treats as "return
  // at once".
  return left <= 0 ? 0 : int(std::ceil(left * 1000));
}

// Returns the length of the first frame including its prefix, or 0 while it is incomplete; a
// prefix of 10 needs 14 buffered bytes.
size_t whole_frame(const std::string& in) {
  if (in.size() < 4) return 0;
  uint32_t n;
  std::memcpy(&n, in.data(), 4);
  size_t whole = 4 + size_t(ntohl(n));
  return in.size() >= whole ? whole : 0;
}

}  // namespace

bool Conn::open(int pc, int port, double timeout_s, int local_port) {
  // Drops any earlier socket and its buffered bytes, so one Conn can be reopened.
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return false;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = pc_address(pc);
  from.sin_port = htons(uint16_t(local_port));
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // SO_REUSEADDR is set only when a fixed local port is asked for; port 0 lets the kernel pick
  // one.
  if (local_port != 0) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
    close();
    return false;
  }
  // On a nonblocking socket connect normally fails with EINPROGRESS; writability within the
  // timeout, then SO_ERROR == 0, means connected.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (errno != EINPROGRESS) {
      close();
      return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    if (::poll(&p, 1, int(timeout_s * 1000)) != 1 ||
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      close();
      return false;
    }
  }
  return true;
}

// Partial sends are resumed, and on would-block it waits for POLLOUT; the deadline covers the
// whole string, not each chunk. MSG_NOSIGNAL makes a closed peer an error return instead of
// SIGPIPE.
bool Conn::send_raw(const std::string& bytes, double timeout_s) {
  if (fd_ < 0) return false;
  double deadline = now_s() + timeout_s;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, ms_left(deadline)) != 1) return false;
  }
  return true;
}

// Reads until the socket would block; data read before an EOF stays in in_. True means still open;
// false on EOF or any other error.
bool Conn::pump() {
  char buf[65536];
  for (;;) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      in_.append(buf, size_t(n));
      continue;
    }
    if (n == 0) return false;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
}

bool Conn::take_buffered(std::string& message) {
  size_t whole = whole_frame(in_);
  if (whole == 0) return false;
  // The 4-byte prefix is stripped; only the body is returned.
  message.assign(in_, 4, whole - 4);
  in_.erase(0, whole);
  return true;
}

Conn::Got Conn::read(std::string& message, double timeout_s) {
  double deadline = now_s() + timeout_s;
  for (;;) {
    if (take_buffered(message)) return Got::message;
    if (fd_ < 0) return Got::closed;
    // Even when the peer has closed, a frame already buffered is still delivered first.
    if (!pump()) return take_buffered(message) ? Got::message : Got::closed;
    if (take_buffered(message)) return Got::message;
    pollfd p{fd_, POLLIN, 0};
    int left = ms_left(deadline);
    if (left == 0 || ::poll(&p, 1, left) == 0) return Got::timeout;
  }
}

// Frames not starting with `tag` are dropped; one shared deadline covers all of them. An empty tag
// matches any frame.
Conn::Got Conn::read_tagged(const std::string& tag, std::string& message, double timeout_s) {
  double deadline = now_s() + timeout_s;
  for (;;) {
    Got g = read(message, deadline - now_s());
    if (g != Got::message || message.compare(0, tag.size(), tag) == 0) return g;
  }
}

void Conn::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  in_.clear();
}

void Conn::reset() {
  if (fd_ >= 0) {
    // Linger on with a zero timeout makes the following close abort the connection with a reset
    // rather than a normal shutdown.
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  close();
}

std::optional<std::string> unpack(const std::string& packed) { return hall::data_decompress(packed); }

std::string upload_call(const std::string& file) {
  return *hall::encode_rpc(hall::Text::from_utf8("upload"), file);
}

std::optional<std::string> upload_result(const std::string& reply) {
  auto m = hall::decode_rpc(reply);
  if (!m) return std::nullopt;
  return m->body;
}

std::string seconds_text(std::optional<double> s, double cap_s, Conn::Got why) {
  char buf[64];
  if (s) {
    std::snprintf(buf, sizeof buf, "%.1f ms", *s * 1000);
  } else if (why == Conn::Got::closed) {
    std::snprintf(buf, sizeof buf, "connection closed, no answer");
  } else {
    std::snprintf(buf, sizeof buf, "not answered within %.0f s", cap_s);
  }
  return buf;
}

void figure(const char* scenario, const std::string& what, const std::string& value) {
  // Padded by columns on a terminal: a Chinese character takes two.
  int columns = 0;
  // In UTF-8, ASCII counts 1, a lead byte (0xC0 and up) counts 2 and continuation bytes 0, so a
  // 3-byte Chinese character counts 2 columns; names are padded to 58 columns.
  for (unsigned char c : what) columns += c < 0x80 ? 1 : c >= 0xC0 ? 2 : 0;
  std::printf("%-10s %s%*s %s\n", scenario, what.c_str(), std::max(0, 58 - columns), "", value.c_str());
}

}  // namespace busy
