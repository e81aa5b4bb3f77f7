#pragma once
// Moves the café's entries of an earlier release from the root-only place
// the upgrade gathered them in to the café's place, each by one rename
// (renameat2 with RENAME_NOREPLACE): every byte, every descriptor held
// open and every subfolder stay as they are, and nothing the café's place
// already has is ever replaced. Run by root while members of the staff
// group may change the café's place: it opens nothing inside an entry,
// looks at the café's place only through O_PATH descriptors, and follows
// no link there.
#include <string>
#include <vector>

namespace hall {

// An entry left whole where it was: `why`, of `where` in the café's place
// when the reason lies there.
struct KeptEntry {
  std::string entry, where, why;
};

struct MoveReport {
  std::vector<std::string> moved;   // now in the café's place
  std::vector<std::string> across;  // on another file system: a rename cannot move it
  std::vector<KeptEntry> kept;
};

// `from` and `to`: open folders. `entries`: relative ("config.ini",
// "sound/定时播音"). Where the café's place lacks a folder on the way, the
// folder on the way moves with the entry.
MoveReport move_cafe_entries(int from, int to, const std::vector<std::string>& entries);

}  // namespace hall
