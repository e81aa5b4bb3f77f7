// Who may queue what on the hall's announcer, and audio that waits for it.
#include "server/core/hall_server.h"
#include "server/voice/voice.h"

namespace hall {

std::string announcement_key(AnnouncementKind kind, const Text& machine) {
  // A peer "ip:port" is its PC: every connection of one PC shares the key.
  std::string pc = machine.gbk();
  size_t colon = pc.rfind(':');
  if (colon != std::string::npos && colon > 0) pc.resize(colon);
  return std::to_string(static_cast<int>(kind)) + '|' + pc;
}

void after_announcements(HallServer& s, const std::string& key, std::function<void()> work) {
  s.announcer.queue(key, Timeline{{std::move(work)}});
}

}  // namespace hall
