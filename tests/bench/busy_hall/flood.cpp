#include "tests/bench/busy_hall/flood.h"

#include <sys/socket.h>

namespace busy {

Flood::Flood(int first_pc, int pcs, int per_pc, int port, const std::string& request)
    : conns(size_t(pcs * per_pc)) {
  while (block.size() < 64 * 1024) block += frame(request);
  at.assign(conns.size(), 0);
  for (size_t i = 0; i < conns.size(); ++i) {
    if (!conns[i].open(first_pc + int(i) / per_pc, port)) continue;
    int small = 16384;  // a PC across the LAN: the kernel reads little ahead for it
    ::setsockopt(conns[i].fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Its own send buffers are its own machine's memory, not the host's:
    // kept small, so that the host's figure is mostly hallserver's side.
    int own = 65536;
    ::setsockopt(conns[i].fd(), SOL_SOCKET, SO_SNDBUF, &own, sizeof own);
    ++opened;
  }
}

void Flood::top_up() {
  for (size_t i = 0; i < conns.size(); ++i) {
    if (!conns[i].is_open()) continue;
    for (int k = 0; k < 16; ++k) {
      const ssize_t n = ::send(conns[i].fd(), block.data() + at[i], block.size() - at[i], MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n <= 0) break;
      at[i] = (at[i] + size_t(n)) % block.size();
    }
  }
}

size_t Flood::still_open() {
  size_t n = 0;
  for (Conn& c : conns) {
    char probe;
    n += c.is_open() && ::recv(c.fd(), &probe, 1, MSG_DONTWAIT | MSG_PEEK) != 0;
  }
  return n;
}

void Flood::close() {
  for (Conn& c : conns) c.close();
}

}  // namespace busy
