/*
 * Drives request/reply load against a local framed TCP server from one thread. connect_local
 * spreads connections over loopback source addresses, eight per address, and connect_local_from
 * opens each one with Nagle off. closed_loop puts every connection in one epoll set and sends a
 * first request on each. On each complete reply it records the latency and sends that connection's
 * next request, until `total` replies are in. Replies are counted through their 4-byte length
 * prefix, never stored; reply_size runs the loop once on a fresh connection.
 */
#include "tests/bench/hall/load_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace bench {

double now_us() {
  return std::chrono::duration<double, std::micro>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string frame(const std::string& message) {
  // The length goes first in network byte order, so a 20-byte message is preceded by 00 00 00 14.
  uint32_t n = htonl(uint32_t(message.size()));
  return std::string(reinterpret_cast<const char*>(&n), 4) + message;
}

int connect_local(int port) {
  // The server takes at most 16 connections from one address, as from one
  // café PC: spread the load over 127.0.0.2, .3, ... 8 connections each.
  static int made = 0;
  return connect_local_from(port, htonl(INADDR_LOOPBACK + 1 + uint32_t((made++ / 8) % 250)));
}

int connect_local_from(int port, uint32_t address) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

double Latencies::p(double q) const {
  if (us.empty()) return 0;
  std::vector<double> v = us;
  // Works on a copy because nth_element reorders. With 10 samples, q = 0.99 gives index 9, and q =
  // 1.0 gives 10, which is clamped to 9, the maximum.
  size_t k = std::min(v.size() - 1, size_t(q * double(v.size())));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

namespace {

// A reply is counted, not kept: its length bytes, then how much has come.
struct Conn {
  int fd;
  char head[4] = {};
  size_t got = 0;  // bytes of the reply so far, its length bytes included
  double sent_at = 0;
};

bool send_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The size of the whole frame once its length is in; 0 before.
size_t frame_size(const Conn& c) {
  // The prefix may arrive over several recv calls, so the size is known only once four bytes have
  // come.
  if (c.got < 4) return 0;
  uint32_t n;
  std::memcpy(&n, c.head, 4);
  return 4 + size_t(ntohl(n));
}

}  // namespace

Latencies closed_loop(const std::vector<int>& connections,
                      const std::function<std::string(size_t)>& request_of, size_t total) {
  Latencies out;
  out.us.reserve(total);
  int ep = ::epoll_create1(EPOLL_CLOEXEC);
  std::vector<Conn> conns;
  conns.reserve(connections.size());
  for (int fd : connections) conns.push_back(Conn{fd});
  size_t asked = 0;
  auto ask = [&](Conn& c) {
    if (asked >= total) return;
    // Resets the count so the next reply's prefix is gathered from scratch.
    c.got = 0;
    c.sent_at = now_us();
    if (!send_all(c.fd, frame(request_of(asked++)))) out.ok = false;
  };
  for (size_t i = 0; i < conns.size(); ++i) {
    epoll_event e{};
    e.events = EPOLLIN;
    // The event carries the index into `conns`, which was reserved up front and is not resized
    // afterwards.
    e.data.u64 = i;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, conns[i].fd, &e);
    ask(conns[i]);
  }
  std::vector<epoll_event> events(256);
  std::vector<char> buf(1 << 20);
  while (out.us.size() < total && out.ok) {
    int n = ::epoll_wait(ep, events.data(), int(events.size()), 20000);
    if (n <= 0) {
      out.ok = false;  // nothing for 20 s
      break;
    }
    for (int k = 0; k < n; ++k) {
      Conn& c = conns[events[k].data.u64];
      // All of it is this reply's: the server sends nothing unasked.
      ssize_t got = ::recv(c.fd, buf.data(), buf.size(), 0);
      if (got <= 0) {
        out.ok = false;
        continue;
      }
      // Copies only the prefix bytes still missing: with got = 2 and a 100-byte read, two bytes
      // complete `head`.
      if (c.got < 4) std::memcpy(c.head + c.got, buf.data(), std::min<size_t>(4 - c.got, size_t(got)));
      c.got += size_t(got);
      size_t whole = frame_size(c);
      // A whole of 0 means the prefix is still incomplete.
      if (whole == 0 || c.got < whole) continue;
      out.us.push_back(now_us() - c.sent_at);
      // Overwritten by every reply, so it holds the size of the last one.
      out.reply_bytes = whole - 4;
      ask(c);
    }
  }
  ::close(ep);
  return out;
}

size_t reply_size(int port, const std::string& request) {
  std::vector<int> one{connect_local(port)};
  if (one[0] < 0) return 0;
  Latencies l = closed_loop(one, [&](size_t) { return request; }, 1);
  close_all(one);
  return l.ok ? l.reply_bytes : 0;
}

void close_all(std::vector<int>& connections) {
  for (int fd : connections)
    if (fd >= 0) ::close(fd);
  connections.clear();
}

}  // namespace bench
