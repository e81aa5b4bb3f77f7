// move_cafe_entries <from> <to> <entry>...
// Run by root in the packages' configuration: moves the café's entries
// (relative paths) of an earlier release from the root-only place <from>
// to the café's place <to> by renames; see cafe_move.h. Each entry that
// is on another file system, which only a copy can carry, is written on
// standard output; each one kept where it was, with both names and why,
// on standard error. Exit status: 0 nothing kept; 1 something was kept;
// 2 a place could not be opened.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/cafe_copy/cafe_move.h"
#include "tools/cafe_copy/safe_open.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: move_cafe_entries <from> <to> <entry>...\n";
    return 2;
  }
  const std::string from_path = argv[1], to_path = argv[2];
  int from = open(argv[1], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int to = open(argv[2], O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (from < 0 || to < 0) {
    std::cerr << "move_cafe_entries: cannot open " << hall::printable(from < 0 ? from_path : to_path) << "\n";
    return 2;
  }
  const hall::MoveReport report = hall::move_cafe_entries(from, to, std::vector<std::string>(argv + 3, argv + argc));
  for (const std::string& entry : report.across) std::cout << entry << "\n";
  for (const hall::KeptEntry& k : report.kept) {
    std::cerr << hall::printable(from_path + "/" + k.entry) << " is kept whole there, root's alone: "
              << (k.where.empty() ? "" : hall::printable(to_path + "/" + k.where) + " ") << k.why << "\n";
  }
  return report.kept.empty() ? 0 : 1;
}
