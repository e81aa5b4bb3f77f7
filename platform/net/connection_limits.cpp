#include "platform/net/connection_limits.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>

namespace hall {

void raise_open_file_limit(size_t connections) {
  static std::atomic<size_t> reserved{0};
  // Every listening port at its cap, plus files, sockets of our own and Qt.
  const rlim_t wanted = reserved += connections + 1;
  const rlim_t with_files = wanted + 1024;
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur >= with_files) return;
  lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? with_files : std::min(with_files, lim.rlim_max);
  setrlimit(RLIMIT_NOFILE, &lim);
}

}  // namespace hall
