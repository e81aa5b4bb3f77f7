#include "server/core/per_minute_budget.h"

#include <iterator>

namespace hall {
namespace {

constexpr int64_t kMinuteMs = 60 * 1000;
// Far more PCs than a café has; past it, ended minutes are swept out, and
// an address that finds no room is refused rather than let the map grow.
constexpr size_t kAddressesKept = 4096;

}  // namespace

bool PerMinuteBudget::take(const std::string& ip, int64_t now_ms) {
  auto it = minutes_.find(ip);
  if (it != minutes_.end() && now_ms - it->second.start_ms >= kMinuteMs) {
    it->second = {now_ms, 0};
  }
  if (it == minutes_.end()) {
    if (minutes_.size() >= kAddressesKept) {
      for (auto m = minutes_.begin(); m != minutes_.end();)
        m = now_ms - m->second.start_ms >= kMinuteMs ? minutes_.erase(m) : std::next(m);
      if (minutes_.size() >= kAddressesKept) return false;
    }
    it = minutes_.emplace(ip, Minute{now_ms, 0}).first;
  }
  if (it->second.used >= per_minute_) return false;
  ++it->second.used;
  return true;
}

}  // namespace hall
