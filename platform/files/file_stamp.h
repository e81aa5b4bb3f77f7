#pragma once
// What tells one state of a file from another without reading it.
#include <string>

namespace hall {

struct FileStamp {
  // Device, inode, size, modification and change times, as bytes to compare.
  std::string bytes;
  // False while the last change is under a second old: a write within the
  // same clock tick of the file system can leave every field the same, so
  // only a stamp taken a while after the change stands for the content.
  bool settled = false;
  bool is_folder = false;
};

// The stamp of the file or folder at a native path; false when there is
// nothing there (or it cannot be looked at).
bool file_stamp(const std::string& native_path, FileStamp* stamp);

}  // namespace hall
