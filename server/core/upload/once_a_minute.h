#pragma once
// Which refusals are worth a line on stderr: the first for each PC in any
// minute, so that a PC that keeps trying cannot flood the log.
#include <unordered_map>

#include "platform/text/date_time.h"
#include "platform/text/text.h"

namespace hall {

class OnceAMinute {
 public:
  // Most PCs remembered; while that many were heard within the minute, a
  // new one is not said.
  static constexpr size_t kMaxPcs = 1024;

  // True when nothing was said for `ip` in the minute before `now`; it then
  // counts as said at `now`.
  bool first_for(const Text& ip, DateTime now);

 private:
  std::unordered_map<Text, DateTime> said_;
};

}  // namespace hall
