#pragma once
// Clients of a framed TCP channel (4-byte big-endian length, then the
// message), driven from one thread: every connection sends its request,
// waits for the whole reply and sends again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

std::string frame(const std::string& message);
int connect_local(int port);  // blocking connect to 127.0.0.1; -1 on failure
// The same from `address` (network order), as a second window of one PC.
int connect_local_from(int port, uint32_t address);

struct Latencies {
  std::vector<double> us;  // one per answered request
  size_t reply_bytes = 0;  // the size of the last reply
  bool ok = true;          // false when a connection failed or timed out
  double p(double q) const;
};

// `connections` open connections each send `request_of(i)` (i counts
// requests) and wait for its reply, until `total` replies are in.
Latencies closed_loop(const std::vector<int>& connections,
                      const std::function<std::string(size_t)>& request_of, size_t total);

// One request on a fresh connection; the reply's size (0 on failure).
size_t reply_size(int port, const std::string& request);

void close_all(std::vector<int>& connections);

double now_us();

}  // namespace bench
