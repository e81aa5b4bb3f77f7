/*
 * Remembers, for each PC address, when a refusal was last said for it, and answers whether another
 * may be said now. The map is pruned of stale entries only once it holds kMaxPcs.
 */
#include "server/core/upload/once_a_minute.h"

#include <iterator>

namespace hall {
namespace {
constexpr int64_t kMinuteMs = 60 * 1000;
// A now earlier than said, as after the clock is set back, counts as outside the minute.
bool within_minute(DateTime said, DateTime now) { return now.ms - said.ms < kMinuteMs && now >= said; }
}  // namespace

bool OnceAMinute::first_for(const Text& ip, DateTime now) {
  auto it = said_.find(ip);
  if (it != said_.end()) {
    if (within_minute(it->second, now)) return false;
    it->second = now;
    return true;
  }
  // Full: entries older than a minute are dropped, and if kMaxPcs remain fresh the newcomer is
  // neither said nor remembered.
  if (said_.size() >= kMaxPcs) {
    for (auto e = said_.begin(); e != said_.end();)
      e = within_minute(e->second, now) ? std::next(e) : said_.erase(e);
    if (said_.size() >= kMaxPcs) return false;
  }
  said_.emplace(ip, now);
  return true;
}

}  // namespace hall
