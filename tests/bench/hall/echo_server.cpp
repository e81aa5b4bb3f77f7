#include "tests/bench/hall/echo_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace bench {
namespace {

// Replies come from one buffer of this many bytes, made once: the floor
// copies nothing per request, as the lean server it stands for would.
constexpr size_t kMaxReply = 32u << 20;

struct Peer {
  std::string in;
  // What is still to go out of the current reply: its 4 length bytes, then
  // `body_left` bytes of the shared buffer.
  char head[4];
  size_t head_left = 0;
  size_t body_left = 0;
  bool watching_out = false;
};

// Sends what the kernel takes; true when all of it went.
bool flush(int fd, Peer& p, const char* body) {
  while (p.head_left + p.body_left > 0) {
    iovec v[2];
    int n = 0;
    if (p.head_left > 0) v[n++] = {p.head + 4 - p.head_left, p.head_left};
    if (p.body_left > 0) v[n++] = {const_cast<char*>(body), p.body_left};
    msghdr m{};
    m.msg_iov = v;
    m.msg_iovlen = size_t(n);
    ssize_t sent = ::sendmsg(fd, &m, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    size_t k = size_t(sent);
    size_t from_head = std::min(k, p.head_left);
    p.head_left -= from_head;
    p.body_left -= k - from_head;
  }
  return true;
}

void watch(int ep, int fd, Peer& p, bool out) {
  if (p.watching_out == out) return;
  epoll_event e{};
  e.events = EPOLLIN | (out ? EPOLLOUT : 0u);
  e.data.fd = fd;
  ::epoll_ctl(ep, EPOLL_CTL_MOD, fd, &e);
  p.watching_out = out;
}

// One epoll loop, level-triggered: a request costs epoll_wait, one recv
// and one sendmsg, as in the simplest C server.
[[noreturn]] void serve(int listener) {
  int ep = ::epoll_create1(0);
  epoll_event le{};
  le.events = EPOLLIN;
  le.data.fd = listener;
  ::epoll_ctl(ep, EPOLL_CTL_ADD, listener, &le);
  std::unordered_map<int, Peer> peers;
  std::string body(kMaxReply, 'e');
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
        e.events = EPOLLIN;
        e.data.fd = c;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, c, &e);
        peers[c];
        continue;
      }
      Peer& p = peers[fd];
      bool gone = false;
      if (events[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        ssize_t got = ::recv(fd, buf, sizeof buf, 0);
        if (got > 0)
          p.in.append(buf, size_t(got));
        else
          gone = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      }
      // A reply still going out is finished before the next is taken.
      bool sent = flush(fd, p, body.data());
      while (sent && p.in.size() >= 8) {
        uint32_t len, want;
        std::memcpy(&len, p.in.data(), 4);
        len = ntohl(len);
        if (p.in.size() < 4 + size_t(len)) break;
        std::memcpy(&want, p.in.data() + 4, 4);
        want = std::min<uint32_t>(ntohl(want), uint32_t(kMaxReply));
        p.in.erase(0, 4 + size_t(len));
        uint32_t be = htonl(want);
        std::memcpy(p.head, &be, 4);
        p.head_left = 4;
        p.body_left = want;
        sent = flush(fd, p, body.data());
      }
      if (gone) {
        ::close(fd);
        peers.erase(fd);
        continue;
      }
      watch(ep, fd, p, !sent);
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
