#pragma once
// Refusals of a PC's input written to stderr once per PC, kind and minute:
// a PC that floods the console leaves one line a minute, not one a message.
#include <cstdint>
#include <string>

#include "server/core/pc_tables/per_minute_budget.h"

namespace hall {

class RefusalLog {
 public:
  // Writes "hallserver: <what>: <pc> (...)" unless this `pc` had `what`
  // written within the last minute; `now_ms` is the monotonic clock.
  void say(const std::string& pc, const char* what, int64_t now_ms);
  // Writes "hallserver: <line>" unless this `pc` had a line of `kind`
  // written within the last minute.
  void say_line(const std::string& pc, const std::string& kind, const std::string& line, int64_t now_ms);

 private:
  PerMinuteBudget said_{1};  // by PC and kind
};

}  // namespace hall
