/*
 * Refusal lines reach stderr only through a budget of one per minute for each key; say builds its
 * line from the kind and PC and hands both to say_line.
 */
#include "server/core/pc_tables/refusal_log.h"

#include <cstdio>

namespace hall {

void RefusalLog::say(const std::string& pc, const char* what, int64_t now_ms) {
  say_line(pc, what, std::string(what) + ": " + pc + " (同一台机器的这种拒绝一分钟内只写一次)", now_ms);
}

void RefusalLog::say_line(const std::string& pc, const std::string& kind, const std::string& line,
                          int64_t now_ms) {
  // The key joins PC and kind with a newline, so each pair has a minute of its own and a second
  // line within it is dropped.
  if (!said_.take(pc + '\n' + kind, now_ms)) return;
  std::fprintf(stderr, "hallserver: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace hall
