#pragma once
// Turning a computer name into the voice clips that speak it.
#include <optional>
#include <vector>

#include "platform/text/text.h"
#include "server/voice/announcement_scheme.h"

namespace hall {

struct ClipStep {
  Text clip;     // file name inside the clip folder; empty = a silent slot
  int wait_ms;   // from the start of this clip to the start of the next
  friend bool operator==(const ClipStep&, const ClipStep&) = default;
};

using NameClips = std::optional<std::vector<ClipStep>>;  // nullopt: nothing to say

// Longest name spoken byte by byte (one clip per byte): a longer one would
// hold the hall for minutes. The other schemes speak a bounded number of
// clips whatever the length, so they take any name.
constexpr size_t kMaxSpokenNameBytes = 63;

// The digit bytes of a name, in order: "kl132" -> "132", "PC-05" -> "05".
Text name_digits(const Text& name);

// Pure: reads nothing else and plays nothing. An empty list still lets the
// caller speak its header and tail; nullopt means nothing to say.
NameClips compose_name_clips(const Text& name, AnnouncementScheme scheme);

}  // namespace hall
