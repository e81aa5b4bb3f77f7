#include "tests/support/service_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace hall::testing {
namespace {

// True when a listener on every address (as hallserver's) could take `port`.
bool bindable_on_every_address(int port) {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int off = 0, on = 1;
  ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_any;
  a.sin6_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

bool is_hall_fixed_port(int port) { return port == 7987 || port == 7988 || port == 9988 || port == 8899; }

}  // namespace

int port_outside_ephemeral_range() {
  int low = 32768, high = 60999;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
  // Below the range when there is room there, else above it. Starting at a
  // place of this process's own keeps two test programs from trying the same
  // ports in the same order.
  int first = 20000, last = low - 1;
  if (last - first < 1000) first = high + 1, last = 65535;
  if (last < first) return 0;
  const int span = last - first + 1;
  const int start = static_cast<int>(::getpid()) % span;
  for (int i = 0; i < span; ++i) {
    const int port = first + (start + i) % span;
    if (!is_hall_fixed_port(port) && bindable_on_every_address(port)) return port;
  }
  return 0;
}

}  // namespace hall::testing
