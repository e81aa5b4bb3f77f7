// Who may queue what on the hall's announcer, and audio that waits for it.
#include "server/core/hall_server.h"
#include "server/voice/voice.h"

namespace hall {

std::string announcement_key(AnnouncementKind kind, const Text& who) {
  return std::to_string(static_cast<int>(kind)) + '|' + who.gbk();
}

void after_announcements(HallServer& s, const std::string& key, std::function<void()> work) {
  s.announcer.queue(key, Timeline{{std::move(work)}});
}

}  // namespace hall
