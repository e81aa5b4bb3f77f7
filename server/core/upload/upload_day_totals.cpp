/*
 * Counts the bytes each PC stored on the current day, against the day of the time each call passes
 * in.
 */
#include "server/core/upload/upload_day_totals.h"

namespace hall {

void UploadDayTotals::roll_to(DateTime now) {
  const DateTime day = date_of(now);
  // The first call on a new day clears every PC's total before it reads or adds.
  if (day == day_) return;
  day_ = day;
  stored_.clear();
}

int64_t UploadDayTotals::today(const std::string& pc, DateTime now) {
  roll_to(now);
  // A PC not counted today has stored 0.
  const int64_t* stored = stored_.find(pc);
  return stored == nullptr ? 0 : *stored;
}

void UploadDayTotals::add(const std::string& pc, DateTime now, int64_t bytes) {
  roll_to(now);
  stored_.heard_from(pc) += bytes;
}

}  // namespace hall
