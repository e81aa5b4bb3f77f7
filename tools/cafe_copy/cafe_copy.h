#pragma once
// Copies the café's entries of an earlier release to the café's place when
// the two are on different file systems, where a rename cannot move them.
// Run with the staff group's rights alone while members of the group may
// change both places. Nothing is removed: the originals stay whole.
//
// An entry is copied whole into a folder only this user may enter, and
// renamed into the café's place once complete, never over one the café's
// place has: the café sees all of it or nothing. Before anything of an entry is written, what
// it holds (a sparse file counts by its length) must fit in the space
// free beyond what the café keeps free; no file is copied beyond the
// length it had then. Only folders, regular files and links (as links)
// are copied, never a set-ID bit, and nothing is followed or waited on.
#include <cstdint>
#include <string>
#include <vector>

namespace hall {

struct CopyReport {
  std::vector<std::string> copied;      // entries now in the café's place
  std::vector<std::string> not_copied;  // "<entry>: <why>"; the original is whole
  std::vector<std::string> left_out;    // "<path>: <why>" inside an entry copied
};

// `from` and `to`: open folders. `entry`: relative ("config.ini",
// "sound/定时播音"); nothing when `from` has none. `keep_free`: bytes of the
// café's disk no copy may take. What happened is added to `report`.
void copy_cafe_entry(int from, int to, const std::string& entry, int64_t keep_free, CopyReport& report);

}  // namespace hall
