#pragma once
// The floor to compare with: a minimal framed server in one epoll loop
// that answers each message (a 4-byte big-endian reply size) with a reply
// of that size, doing no other work.
#include <string>
#include <sys/types.h>

namespace bench {

// Starts it in a child process listening on `port`; its process id.
pid_t start_echo_server(int port);
// The request that asks it for a reply of `size` bytes.
std::string echo_request(size_t size);

}  // namespace bench
