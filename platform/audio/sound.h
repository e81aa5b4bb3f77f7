#pragma once
// Short recorded clips (voice announcements). Each clip file is decoded once
// and kept; several clips may sound at once.
#include <string>

namespace hall {

// Starts the clip at `path` (native UTF-8) and returns at once. A missing or
// unreadable clip plays nothing and gives false; that is not an error.
bool sound_play(const std::string& path);

}  // namespace hall
