#include "platform/net/connection_limits.h"

#include <sys/resource.h>

#include <algorithm>

namespace hall {

void raise_open_file_limit() {
  // Four listening ports at their cap, plus files, sockets of our own and Qt.
  constexpr rlim_t kWanted = 4 * kMaxConnections + 1024;
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur >= kWanted) return;
  lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? kWanted : std::min(kWanted, lim.rlim_max);
  setrlimit(RLIMIT_NOFILE, &lim);
}

}  // namespace hall
