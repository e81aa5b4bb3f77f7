#pragma once
// How many times each client address may do one thing per minute. A
// minute starts with the address's first counted use and ends 60 s later.
// The addresses kept are bounded: a minute that has ended is forgotten.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace hall {

class PerMinuteBudget {
 public:
  explicit PerMinuteBudget(int per_minute) : per_minute_(per_minute) {}

  // True, and counted, while `ip` has used fewer than its number in its
  // current minute; `now_ms` is the monotonic clock.
  bool take(const std::string& ip, int64_t now_ms);

 private:
  struct Minute {
    int64_t start_ms;
    int used;
  };
  int per_minute_;
  std::unordered_map<std::string, Minute> minutes_;
};

}  // namespace hall
