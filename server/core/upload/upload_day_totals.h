#pragma once
// What each PC stored today, kept in memory only: a restart of the server
// starts every PC's day afresh. At most kPcsKept PCs are counted; past
// them the PC heard from longest ago is forgotten (its day starts afresh),
// never a newcomer refused.
#include <cstdint>
#include <string>

#include "platform/text/date_time.h"
#include "server/core/pc_tables/pc_table.h"

namespace hall {

class UploadDayTotals {
 public:
  // The bytes counted for `pc` on the day of `now`.
  int64_t today(const std::string& pc, DateTime now);
  void add(const std::string& pc, DateTime now, int64_t bytes);

 private:
  void roll_to(DateTime now);  // a new day forgets the last one

  DateTime day_{};
  PcTable<int64_t> stored_;
};

}  // namespace hall
