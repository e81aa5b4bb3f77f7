#include "server/core/upload/upload_day_totals.h"

namespace hall {

void UploadDayTotals::roll_to(DateTime now) {
  const DateTime day = date_of(now);
  if (day == day_) return;
  day_ = day;
  stored_.clear();
}

int64_t UploadDayTotals::today(const Text& ip, DateTime now) {
  roll_to(now);
  auto it = stored_.find(ip);
  return it == stored_.end() ? 0 : it->second;
}

bool UploadDayTotals::has_room_for(const Text& ip, DateTime now) {
  roll_to(now);
  return stored_.size() < kMaxPcs || stored_.count(ip) != 0;
}

void UploadDayTotals::add(const Text& ip, DateTime now, int64_t bytes) {
  roll_to(now);
  if (has_room_for(ip, now)) stored_[ip] += bytes;
}

}  // namespace hall
