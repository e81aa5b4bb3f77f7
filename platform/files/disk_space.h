#pragma once
// How much a folder holds and how much room its disk has left, for writers
// that must stop before a disk fills.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text/text.h"

namespace hall {

// The sizes of the regular files directly inside `folder` (a link is not
// followed, a subfolder not entered); nothing when the folder cannot be
// read.
std::optional<std::vector<int64_t>> folder_file_sizes(const Text& folder);

// The bytes a program without root's reserve may still write on the file
// system that holds `path` (statvfs); -1 when that cannot be told.
int64_t disk_free_bytes(const Text& path);

}  // namespace hall
