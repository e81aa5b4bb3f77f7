#pragma once
// How many times each key (a PC, or a PC and a kind of thing) may do one
// thing per minute. A key's minute starts with its first counted use and
// ends 60 s later. The keys kept are bounded (pc_table.h): the one heard
// from longest ago is forgotten, a newcomer is never refused.
#include <cstdint>
#include <string>

#include "server/core/pc_tables/pc_table.h"

namespace hall {

class PerMinuteBudget {
 public:
  explicit PerMinuteBudget(int per_minute, size_t keys_kept = kPcsKept)
      : per_minute_(per_minute), minutes_(keys_kept) {}

  // True, and counted, while `key` has used fewer than its number in its
  // current minute; `now_ms` is a clock in milliseconds (monotonic where
  // the caller has one).
  bool take(const std::string& key, int64_t now_ms);

 private:
  struct Minute {
    int64_t start_ms = 0;
    int used = 0;
  };
  int per_minute_;
  PcTable<Minute> minutes_;
};

}  // namespace hall
