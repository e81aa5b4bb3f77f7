/*
 * Reads one folder's regular-file sizes with std::filesystem and a file system's free space with
 * statvfs, reporting failure instead of throwing.
 */
#include "platform/files/disk_space.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <system_error>

#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace hall {

std::optional<std::vector<int64_t>> folder_file_sizes(const Text& folder) {
  std::error_code ec;
  std::vector<int64_t> sizes;
  fs::directory_iterator it(native_path(folder), ec);
  if (ec) return std::nullopt;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    std::error_code entry_ec;
    // is_symlink checks the entry itself, so a link to a regular file passes is_regular_file but
    // is skipped here.
    if (!it->is_regular_file(entry_ec) || it->is_symlink(entry_ec)) continue;
    const auto size = it->file_size(entry_ec);
    // A file whose size fails is just left out.
    if (!entry_ec) sizes.push_back(static_cast<int64_t>(size));
  }
  if (ec) return std::nullopt;
  return sizes;
}

int64_t disk_free_bytes(const Text& path) {
  struct statvfs st {};
  if (statvfs(native_path(path).c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

}  // namespace hall
