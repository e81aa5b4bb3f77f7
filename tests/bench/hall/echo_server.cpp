#include "tests/bench/hall/echo_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <unordered_map>

namespace bench {
namespace {

struct Peer {
  std::string in;
  std::string out;
  size_t sent = 0;
};

void flush(int fd, Peer& p) {
  while (p.sent < p.out.size()) {
    ssize_t n = ::send(fd, p.out.data() + p.sent, p.out.size() - p.sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    p.sent += size_t(n);
  }
  if (p.sent == p.out.size()) {
    p.out.clear();
    p.sent = 0;
  }
}

[[noreturn]] void serve(int listener) {
  int ep = ::epoll_create1(0);
  epoll_event le{};
  le.events = EPOLLIN;
  le.data.fd = listener;
  ::epoll_ctl(ep, EPOLL_CTL_ADD, listener, &le);
  std::unordered_map<int, Peer> peers;
  epoll_event events[256];
  char buf[65536];
  for (;;) {
    int n = ::epoll_wait(ep, events, 256, -1);
    for (int k = 0; k < n; ++k) {
      int fd = events[k].data.fd;
      if (fd == listener) {
        int c = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (c < 0) continue;
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        epoll_event e{};
        e.events = EPOLLIN | EPOLLOUT | EPOLLET;
        e.data.fd = c;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, c, &e);
        peers[c];
        continue;
      }
      Peer& p = peers[fd];
      bool gone = false;
      for (;;) {
        ssize_t got = ::recv(fd, buf, sizeof buf, 0);
        if (got > 0) {
          p.in.append(buf, size_t(got));
          continue;
        }
        gone = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
      }
      while (p.in.size() >= 8) {
        uint32_t len, want;
        std::memcpy(&len, p.in.data(), 4);
        len = ntohl(len);
        if (p.in.size() < 4 + size_t(len)) break;
        std::memcpy(&want, p.in.data() + 4, 4);
        want = ntohl(want);
        p.in.erase(0, 4 + size_t(len));
        uint32_t be = htonl(want);
        p.out.append(reinterpret_cast<const char*>(&be), 4);
        p.out.append(want, 'e');
      }
      flush(fd, p);
      if (gone) {
        ::close(fd);
        peers.erase(fd);
      }
    }
  }
}

}  // namespace

pid_t start_echo_server(int port) {
  int l = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(l, 4096) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) serve(l);
  ::close(l);
  return pid;
}

std::string echo_request(size_t size) {
  uint32_t be = htonl(uint32_t(size));
  return std::string(reinterpret_cast<const char*>(&be), 4);
}

}  // namespace bench
