#pragma once
// What each PC (by IP address) stored today, kept in memory only: a restart
// of the server starts every PC's day afresh.
#include <cstdint>
#include <unordered_map>

#include "platform/text/date_time.h"
#include "platform/text/text.h"

namespace hall {

class UploadDayTotals {
 public:
  // Most PCs counted in one day; a PC beyond them stores nothing that day.
  static constexpr size_t kMaxPcs = 4096;

  // The bytes counted for `ip` on the day of `now`.
  int64_t today(const Text& ip, DateTime now);
  // False (nothing counted) when the day already counts kMaxPcs other PCs.
  bool has_room_for(const Text& ip, DateTime now);
  void add(const Text& ip, DateTime now, int64_t bytes);

 private:
  void roll_to(DateTime now);  // a new day forgets the last one

  DateTime day_{};
  std::unordered_map<Text, int64_t> stored_;
};

}  // namespace hall
