#include <fcntl.h>
#include <stdio.h>  // renameat2

#include <cerrno>
#include <filesystem>

#include "platform/files/files.h"
#include "platform/files/folder_entries.h"

namespace fs = std::filesystem;

namespace hall {
namespace {

// Renames `from` to `to` unless `to` exists, even when it appeared a moment
// ago; across file systems a copy that never replaces, then the original
// goes.
bool move_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  std::error_code ec;
  if (errno == EINVAL) {  // a file system without RENAME_NOREPLACE
    if (fs::exists(to, ec)) return false;
    fs::rename(from, to, ec);
    return !ec;
  }
  if (errno != EXDEV) return false;
  if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec) return false;
  fs::remove(from, ec);
  return true;
}

}  // namespace

std::vector<bool> file_move_all(const Text& from_folder, const std::vector<Text>& names, const Text& to_folder) {
  const std::string from = native_path(from_folder), to = native_path(to_folder);
  FolderEntries there(to);
  std::vector<bool> moved;
  moved.reserve(names.size());
  for (const Text& name : names) {
    std::error_code ec;
    std::string source = native_path_in(from, name);
    std::string written = name.to_utf8();
    bool ok = fs::is_regular_file(source, ec) && there.find(written).empty() &&
              move_without_replacing(source, (fs::path(to) / written).string());
    if (ok) there.add(written);
    moved.push_back(ok);
  }
  return moved;
}

}  // namespace hall
