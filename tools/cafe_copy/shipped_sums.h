#pragma once
// The checksums of the files an earlier release shipped (dpkg's md5sums of
// that package), to tell its shipped files the café left as they were from
// those the café changed.
#include <map>
#include <string>

namespace hall {

// "<md5>  <path>" lines; only paths below `prefix` (e.g. "opt/hall/"),
// keyed by the rest. An unreadable file gives none.
std::map<std::string, std::string> read_shipped_sums(const std::string& file, const std::string& prefix);

// The md5 of what the open regular file `fd` holds, lower-case hex; empty
// when it cannot be read.
std::string md5_of(int fd);

}  // namespace hall
