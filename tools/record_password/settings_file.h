#pragma once
// The program folder's config.ini, read and replaced through descriptors:
// the café's folder is the group's to write, so its name may be swapped
// for a link (to a file of whoever runs the tool) at any moment.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/text/text.h"
#include "tools/record_password/descriptors.h"

namespace hall {

class SettingsFile {
 public:
  // Finds and reads `file`. A link is followed only where no other login
  // can change where it leads (followed_links.h: the program folder's link
  // into the café's folder); anything but a regular file with one name is
  // refused.
  explicit SettingsFile(const std::filesystem::path& file);

  // Empty when the file was read; else why not (UTF-8).
  const std::string& problem() const { return problem_; }
  const Bytes& content() const { return content_; }

  // Replaces the file by a rename with `content`, keeping its group and
  // read and write bits. Returns what went wrong (UTF-8), empty on
  // success; `*swapped` is set when the name was found holding another
  // file than the one read (or written).
  std::string replace(const Bytes& content, bool* swapped);

 private:
  std::filesystem::path shown_;  // the name in messages
  std::filesystem::path folder_path_;
  Fd folder_;
  std::string name_;
  Fd file_;
  struct stat file_st_ {};
  Bytes content_;
  std::string problem_;
};

}  // namespace hall
