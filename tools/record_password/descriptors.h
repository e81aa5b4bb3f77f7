#pragma once
// Descriptor helpers for working in a folder other logins may write: every
// step names an entry relative to an open folder, never follows a link,
// and compares what a name holds now with the file it opened.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace hall {

// An open descriptor, closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// What `name` in the folder `dir` is now, the entry itself (a link is not
// followed); nothing when there is no such entry or it cannot be looked at.
std::optional<struct stat> entry_at(int dir, const std::string& name);
std::optional<struct stat> stat_of(int fd);
bool same_inode(const struct stat& a, const struct stat& b);
// True while `name` in `dir` is the very file `fd` has open.
bool still_there(int dir, const std::string& name, int fd);

// Opens `name` in `dir` for reading, without following a link and without
// waiting on a fifo; only a regular file is kept open.
Fd open_regular_at(int dir, const std::string& name);

// Copies `size` bytes of `from` into `to` from their starts and syncs `to`;
// false when `from` holds fewer or more bytes, or a write fails.
bool copy_contents(int from, int to, off_t size);

// Where a name of the program folder leads: the folder holding the entry,
// opened, and the entry's name there. A link is followed only where no
// other login can change it, in a folder only its owner may write (the
// program folder's links into the café's folder); `refused` names a link
// found in a folder the group or others may write. `folder` is not valid
// when the way could not be followed.
struct Place {
  Fd folder;
  std::filesystem::path folder_path;
  std::string name;
  std::string refused;
};
Place find_place(const std::filesystem::path& path);

// A name that reaches `fd` itself, for libraries that open only by name.
std::string name_of_descriptor(int fd);

}  // namespace hall
