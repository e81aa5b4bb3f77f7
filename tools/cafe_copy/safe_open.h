#pragma once
// Opening inside a folder someone else may change: never through a link,
// never blocking on a fifo or a device, and the kind of what was opened
// checked on the open descriptor, so no name swapped in between counts.
#include <sys/stat.h>

#include <string>

namespace hall {

// A folder `name` of the folder `dir` (AT_FDCWD: the working folder), or
// -1 with errno (ELOOP: a link; ENOTDIR: not a folder).
int open_folder_at(int dir, const std::string& name);

// A regular file, read-only; `st` gets what fstat says of it. -1 with
// errno (ELOOP: a link; EINVAL: not a regular file).
int open_regular_at(int dir, const std::string& name, struct stat* st);

// `path` (relative) below the folder `dir`, each component opened as a
// folder without following a link. -1 with errno; `failed` gets the first
// component that is missing, a link or not a folder.
int open_folder_path(int dir, const std::string& path, std::string* failed);

// Bytes of a name as a terminal may show them: control characters and
// bytes that are not UTF-8 become '?'.
std::string printable(const std::string& name);

}  // namespace hall
