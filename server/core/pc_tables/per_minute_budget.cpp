#include "server/core/pc_tables/per_minute_budget.h"

namespace hall {
namespace {
constexpr int64_t kMinuteMs = 60 * 1000;
}  // namespace

bool PerMinuteBudget::take(const std::string& key, int64_t now_ms) {
  Minute& m = minutes_.heard_from(key);
  // A new key, a minute that has ended, or a clock set back: a new minute.
  if (m.used == 0 || now_ms - m.start_ms >= kMinuteMs || now_ms < m.start_ms) m = {now_ms, 0};
  if (m.used >= per_minute_) return false;
  ++m.used;
  return true;
}

}  // namespace hall
