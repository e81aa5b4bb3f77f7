#include "server/core/refusal_log.h"

#include <cstdio>
#include <iterator>

namespace hall {
namespace {

constexpr int64_t kMinuteMs = 60 * 1000;
// Past this many (PC, kind) pairs the ones said over a minute ago are
// swept out; while all are recent, a new pair is not written at all.
constexpr size_t kPairsKept = 4096;

}  // namespace

void RefusalLog::say(const std::string& ip, const char* what, int64_t now_ms) {
  auto key = std::make_pair(ip, std::string(what));
  auto it = said_at_.find(key);
  if (it != said_at_.end()) {
    if (now_ms - it->second < kMinuteMs) return;
    it->second = now_ms;
  } else {
    if (said_at_.size() >= kPairsKept) {
      for (auto p = said_at_.begin(); p != said_at_.end();)
        p = now_ms - p->second >= kMinuteMs ? said_at_.erase(p) : std::next(p);
      if (said_at_.size() >= kPairsKept) return;
    }
    said_at_.emplace(std::move(key), now_ms);
  }
  std::fprintf(stderr, "hallserver: %s: %s (同一台机器的这种拒绝一分钟内只写一次)\n", what, ip.c_str());
  std::fflush(stderr);
}

}  // namespace hall
