/*
 * Thin wrappers over POSIX socket calls. listen_on opens a non-blocking listener, preferring a
 * dual-stack IPv6 socket; accept_next takes one waiting connection and writes out its peer
 * address; send_parts gathers buffers into one sendmsg; connection_reset reads the kernel's TCP
 * state. None keeps state between calls.
 */
#include "platform/net/raw_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace hall {
namespace {

int listen_family(int family, int port, int backlog) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1, zero = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_storage addr{};
  socklen_t len;
  if (family == AF_INET6) {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
    a6->sin6_family = AF_INET6;
    a6->sin6_addr = in6addr_any;
    a6->sin6_port = htons(uint16_t(port));
    len = sizeof *a6;
  } else {
    auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
    a4->sin_family = AF_INET;
    a4->sin_addr.s_addr = htonl(INADDR_ANY);
    a4->sin_port = htons(uint16_t(port));
    len = sizeof *a4;
  }
  // On failure the descriptor is closed here, so the caller never gets a half-set-up socket.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, backlog) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int listen_on(int port, int backlog, int* bound) {
  int fd = listen_family(AF_INET6, port, backlog);
  // No IPv6 on this machine: IPv4 alone. A taken port is taken for both.
  if (fd < 0 && errno != EADDRINUSE) fd = listen_family(AF_INET, port, backlog);
  if (fd < 0) return -1;
  // Reading the address back gives the port the kernel chose when 0 was asked for.
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *bound = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                      : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  return fd;
}

int accept_next(int listener, std::string* ip, int* port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  int fd;
  // EINTR and ECONNABORTED (a client that left before it was taken) are retried; anything else,
  // such as EAGAIN, returns -1.
  do {
    fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  } while (fd < 0 && (errno == EINTR || errno == ECONNABORTED));
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET6) {
    const auto* a6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    // A mapped address holds the IPv4 bytes in its last four, from offset 12.
    if (IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr))
      ::inet_ntop(AF_INET, &a6->sin6_addr.s6_addr[12], text, sizeof text);
    else
      ::inet_ntop(AF_INET6, &a6->sin6_addr, text, sizeof text);
    *port = ntohs(a6->sin6_port);
  } else {
    const auto* a4 = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a4->sin_addr, text, sizeof text);
    *port = ntohs(a4->sin_port);
  }
  *ip = text;
  return fd;
}

long send_parts(int fd, const char* const* parts, const size_t* sizes, int count) {
  iovec iov[4];
  int used = 0;
  // At most four non-empty parts are gathered; an all-empty call writes nothing and returns 0.
  for (int i = 0; i < count && used < 4; ++i)
    if (sizes[i] > 0) iov[used++] = {const_cast<char*>(parts[i]), sizes[i]};
  if (used == 0) return 0;
  msghdr msg{};
  msg.msg_iov = iov;
  msg.msg_iovlen = size_t(used);
  for (;;) {
    // MSG_NOSIGNAL makes a broken connection report EPIPE, returned as -1, instead of raising
    // SIGPIPE.
    const ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return long(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

bool connection_reset(int fd) {
  tcp_info info{};
  socklen_t len = sizeof info;
  // A state that cannot be read counts as a reset.
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return true;
  // A reset leaves the socket closed; a peer that has only ended its
  // sending leaves it waiting for our end (CLOSE_WAIT).
  return info.tcpi_state == TCP_CLOSE;
}

}  // namespace hall
