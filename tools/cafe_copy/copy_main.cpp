// copy_cafe_files [--keep-free-mb <n>] <from> <to> <entry>...
// Copies the café's entries (relative paths) of an earlier release in
// <from> into the café's place <to>, on another file system; see
// cafe_copy.h. Run with the staff group's rights alone, never as root.
// The space kept free is the café's own ([upload] keepfreemb of the
// config.ini among the entries, else of the one in <to>), unless given.
// Each entry copied is written on standard output; what is not, on
// standard error. Exit status: 0 all copied; 1 something was not;
// 2 a place could not be opened.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "server/core/upload/upload_limits.h"
#include "tools/cafe_copy/cafe_copy.h"
#include "tools/cafe_copy/safe_open.h"

namespace {

// Enough to find the cause; the rest is counted.
constexpr size_t kMaxNamed = 100;
// Larger than any settings file.
constexpr size_t kMaxSettingsBytes = 1 << 20;

int open_place(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) std::cerr << "copy_cafe_files: cannot open " << hall::printable(path) << "\n";
  return fd;
}

// What the settings file `config.ini` in `dir` keeps free of the disk.
int64_t keep_free_of(int dir) {
  struct stat st {};
  int fd = hall::open_regular_at(dir, "config.ini", &st);
  std::string content;
  if (fd >= 0) {
    content.resize(std::min<size_t>(static_cast<size_t>(st.st_size), kMaxSettingsBytes));
    ssize_t n = pread(fd, content.data(), content.size(), 0);
    content.resize(n > 0 ? static_cast<size_t>(n) : 0);
    close(fd);
  }
  return hall::read_upload_limits_in(content).keep_free_bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int64_t keep_free = -1;
  if (args.size() >= 2 && args[0] == "--keep-free-mb") {
    keep_free = std::stoll(args[1]) * hall::kMiB;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 3) {
    std::cerr << "usage: copy_cafe_files [--keep-free-mb <n>] <from> <to> <entry>...\n";
    return 2;
  }
  const std::string from_path = args[0];
  int from = open_place(args[0]);
  int to = open_place(args[1]);
  if (from < 0 || to < 0) return 2;
  const std::vector<std::string> entries(args.begin() + 2, args.end());
  if (keep_free < 0)
    keep_free = keep_free_of(std::find(entries.begin(), entries.end(), "config.ini") != entries.end() ? from : to);
  hall::CopyReport report;
  for (const std::string& entry : entries) {
    hall::copy_cafe_entry(from, to, entry, keep_free, report);
    // Told at once: the step may be stopped before the next one.
    if (!report.copied.empty() && report.copied.back() == entry) std::cout << entry << std::endl;
  }
  for (const std::string& why : report.not_copied)
    std::cerr << "copy_cafe_files: not copied, the original stays whole: " << hall::printable(from_path + "/" + why) << "\n";
  for (size_t i = 0; i < report.left_out.size() && i < kMaxNamed; ++i)
    std::cerr << "copy_cafe_files: left out of the copy: " << hall::printable(from_path + "/" + report.left_out[i]) << "\n";
  if (report.left_out.size() > kMaxNamed)
    std::cerr << "copy_cafe_files: and " << report.left_out.size() - kMaxNamed << " more left out in "
              << hall::printable(from_path) << "\n";
  return report.not_copied.empty() && report.left_out.empty() ? 0 : 1;
}
