#pragma once
// Refusals of a PC's input written to stderr once per PC, kind and minute:
// a PC that floods the console leaves one line a minute, not one a message.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace hall {

class RefusalLog {
 public:
  // Writes "hallserver: <what>: <ip>" unless this `ip` had `what` written
  // within the last minute; `now_ms` is the monotonic clock.
  void say(const std::string& ip, const char* what, int64_t now_ms);

 private:
  std::map<std::pair<std::string, std::string>, int64_t> said_at_;
};

}  // namespace hall
