#pragma once
// Opening inside a folder someone else may change: never through a link,
// never blocking on a fifo or a device, and the kind of what was opened
// checked on the open descriptor, so no name swapped in between counts.
#include <sys/stat.h>

#include <string>
#include <vector>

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

// Makes `name` in the folder `dir` holding `bytes`, with `mode` set on its
// descriptor: unnamed until complete, and never over an existing name
// (false with EEXIST). False with errno when it cannot be made.
bool make_new_file_at(int dir, const std::string& name, const std::string& bytes, mode_t mode);

// The components of a relative path ("sound/定时播音"), empty ones and "."
// left out; and the first `n` of them joined again.
std::vector<std::string> path_parts(const std::string& path);
std::string join_parts(const std::vector<std::string>& parts, size_t n);

// Bytes of a name as a terminal may show them: a C0 or C1 control (raw or
// UTF-8 encoded), DEL and a byte that is not UTF-8 become an octal escape
// ("\\302\\233"), the way the maintainer scripts show names too.
std::string printable(const std::string& name);

}  // namespace hall
