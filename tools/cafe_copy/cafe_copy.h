#pragma once
// Copies the café's files an earlier release kept elsewhere into the
// café's place, run with the staff group's rights alone while members of
// the group may change both places at the same time.
//
// Only folders, regular files and links (as links) are copied; a copy
// never carries a set-user-ID or set-group-ID bit and is the group's to
// write. Everything is opened without following a link or blocking, and
// checked on the open descriptor. A name the café's place has already is
// never replaced. A source is removed only once copied, and only while its
// name still names what was copied; a folder only once it is empty.
// Whatever is not copied stays where it was, and is reported.
#include <map>
#include <string>
#include <vector>

namespace hall {

struct CopyReport {
  int copied = 0;   // folders, files and links made in the café's place
  int dropped = 0;  // shipped files the café left as they were
  std::vector<std::string> kept;  // "<relative path>: <why>", left where it was
};

// `from` and `to`: open folders. `entries`: the café's entries, relative
// ("config.ini", "sound/定时播音"). `shipped`: checksums of the files the
// earlier release shipped, by relative path; such a file still as shipped
// is the package's, not the café's, and is dropped instead of copied.
CopyReport copy_cafe_entries(int from, int to, const std::vector<std::string>& entries,
                             const std::map<std::string, std::string>& shipped);

}  // namespace hall
