#pragma once
// Inside the network layer only: plain socket calls (the server's sockets,
// and the first write of every framed socket).
#include <cstddef>
#include <string>

namespace hall {

// A non-blocking listening socket on every address (IPv6 with IPv4 mapped
// in, or IPv4 alone), or -1 when the port cannot be taken. `bound` gets the
// port listened on (the one the kernel chose for port 0).
int listen_on(int port, int backlog, int* bound);

// The next waiting connection, non-blocking, with TCP_NODELAY set (without
// it replies wait ~40 ms), or -1 when none waits. `ip` gets its address, an
// IPv4 address mapped into IPv6 written as plain IPv4; `port` its port.
int accept_next(int listener, std::string* ip, int* port);

// Writes the parts to a non-blocking socket without SIGPIPE: the bytes
// taken (0 when its buffer is full), or -1 when the connection is broken.
long send_parts(int fd, const char* const* parts, const size_t* sizes, int count);

// True when the peer has reset the connection (the socket is closed on its
// side); a peer that has only ended its sending has not.
bool connection_reset(int fd);

}  // namespace hall
