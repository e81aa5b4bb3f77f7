#include "platform/net/connection_limits.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>

namespace hall {

void raise_open_file_limit(size_t connections) {
  static std::atomic<size_t> reserved{0};
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
  // The kernel's own ceiling (fs.nr_open) when the hard limit is none.
  const rlim_t most = lim.rlim_max == RLIM_INFINITY ? rlim_t{1} << 20 : lim.rlim_max;
  // Every listening port at its cap, plus files, sockets of our own and Qt.
  const rlim_t wanted = connections == 0 ? most : rlim_t(reserved += connections + 1) + 1024;
  if (lim.rlim_cur >= wanted) return;
  lim.rlim_cur = std::min(wanted, most);
  setrlimit(RLIMIT_NOFILE, &lim);
}

}  // namespace hall
