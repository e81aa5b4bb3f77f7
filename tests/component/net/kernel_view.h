#pragma once
// What the kernel holds for the server's sockets, seen from the test: the
// server runs in this process, so its descriptors are among ours.
#include <dirent.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace hall {

// Calls `each` with every socket descriptor of this process.
inline void for_each_socket(const std::function<void(int fd)>& each) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return;
  const int own = ::dirfd(dir);
  while (dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    struct stat st {};
    if (fd == own || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    each(fd);
  }
  ::closedir(dir);
}

inline int local_port(int fd) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  return -1;
}

inline int remote_port(int fd) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  return -1;
}

// The server's descriptor of the connection whose client end is
// `client_fd` on `server_port`; -1 when it has none (closed).
inline int server_end_of(int client_fd, int server_port) {
  const int client_port = local_port(client_fd);
  int found = -1;
  for_each_socket([&](int fd) {
    if (fd != client_fd && local_port(fd) == server_port && remote_port(fd) == client_port) found = fd;
  });
  return found;
}

// Bytes that came in on `fd` and have not been read by its owner yet.
inline long unread_bytes(int fd) {
  int n = 0;
  return ::ioctl(fd, SIOCINQ, &n) == 0 ? n : -1;
}

// Bytes written to `fd` that the other end has not acknowledged yet.
inline long unsent_bytes(int fd) {
  int n = 0;
  return ::ioctl(fd, SIOCOUTQ, &n) == 0 ? n : -1;
}

// Memory the kernel holds in the send queues of every connection accepted
// on `server_port` (the listener has no peer and is left out).
inline long send_queue_memory(int server_port) {
  long sum = 0;
  for_each_socket([&](int fd) {
    if (local_port(fd) != server_port || remote_port(fd) < 0) return;
    uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t len = sizeof info;
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &len) == 0) sum += info[SK_MEMINFO_WMEM_QUEUED];
  });
  return sum;
}

}  // namespace hall
