#pragma once
// Settings files with the profile semantics the programs rely on: section
// and key names match in any ASCII case; a missing file, section or key
// reads as the empty text; a write creates the file and the section when
// missing and changes only that one line. A value is everything after the
// '=' as written ("2 " stays "2 "). Content is GBK. Writes replace the
// file atomically.
#include <utility>
#include <vector>

#include "platform/text/text.h"

namespace hall {

Text ini_read(const Text& file, const Text& section, const Text& key);
// False, changing nothing, when the file cannot be written or is there but
// cannot be read.
bool ini_write(const Text& file, const Text& section, const Text& key, const Text& value);
// Several keys of one section in one write, in this order: all of them, or
// none when the file cannot be written.
bool ini_write_all(const Text& file, const Text& section, const std::vector<std::pair<Text, Text>>& entries);

// The same on a settings file's content, for a caller that reads and
// replaces the file itself (through descriptors of its own).
Text ini_read_in(const Bytes& content, const Text& section, const Text& key);
Bytes ini_write_in(const Bytes& content, const Text& section, const std::vector<std::pair<Text, Text>>& entries);

}  // namespace hall
