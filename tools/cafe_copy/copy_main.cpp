// copy_cafe_files <from> <to> [--shipped <md5sums> <prefix>] <entry>...
// Copies the café's entries (relative paths) an earlier release kept in
// <from> into the café's place <to>; see cafe_copy.h. Run with the staff
// group's rights alone, never as root. <md5sums>: dpkg's checksums of the
// earlier package, its paths below <prefix> (e.g. opt/hall/).
// Exit status: 0 all copied; 1 something was kept where it was (each one
// is named); 2 a folder could not be opened.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/cafe_copy/cafe_copy.h"
#include "tools/cafe_copy/safe_open.h"
#include "tools/cafe_copy/shipped_sums.h"

namespace {

// Enough to find the cause; the rest is counted.
constexpr size_t kMaxNamed = 100;

int open_place(const char* path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) std::cerr << "copy_cafe_files: cannot open " << hall::printable(path) << "\n";
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3) {
    std::cerr << "usage: copy_cafe_files <from> <to> [--shipped <md5sums> <prefix>] <entry>...\n";
    return 2;
  }
  const std::string from_path = args[0];
  std::map<std::string, std::string> shipped;
  size_t first = 2;
  if (args.size() >= 5 && args[2] == "--shipped") {
    shipped = hall::read_shipped_sums(args[3], args[4]);
    first = 5;
  }
  int from = open_place(args[0].c_str());
  int to = open_place(args[1].c_str());
  if (from < 0 || to < 0) return 2;
  const std::vector<std::string> entries(args.begin() + static_cast<long>(first), args.end());
  hall::CopyReport report = hall::copy_cafe_entries(from, to, entries, shipped);
  for (size_t i = 0; i < report.kept.size() && i < kMaxNamed; ++i)
    std::cerr << "copy_cafe_files: kept in " << hall::printable(from_path + "/" + report.kept[i]) << "\n";
  if (report.kept.size() > kMaxNamed)
    std::cerr << "copy_cafe_files: and " << report.kept.size() - kMaxNamed << " more kept in "
              << hall::printable(from_path) << "\n";
  return report.kept.empty() ? 0 : 1;
}
