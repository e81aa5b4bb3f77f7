#pragma once
// The ID3v1 tag at the end of an MP3 file: only artist and album are used.
#include <optional>
#include <string>

#include "platform/text/text.h"

namespace hall {

struct Id3v1Tag {
  Text artist;
  Text album;
};

// Reads the last 128 bytes of the file at `path`; nothing when the file
// cannot be opened, is shorter than 128 bytes or has no "TAG" marker (any
// case). Fields end at their first zero byte and lose surrounding blanks.
std::optional<Id3v1Tag> read_id3v1_tag(const Text& path);
// The same for a path on disk (a scan resolves its folder once).
std::optional<Id3v1Tag> read_id3v1_tag_native(const std::string& native);

}  // namespace hall
