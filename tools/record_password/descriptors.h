#pragma once
// Descriptor helpers for working in a folder other logins may write: every
// step names an entry relative to an open folder, never follows a link,
// and compares what a name holds now with the file it opened.
#include <sys/stat.h>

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

// A name that reaches `fd` itself, for libraries that open only by name.
std::string name_of_descriptor(int fd);
// True when such names work: /proc is there and shows this process's
// descriptors (it is not in a container or chroot without /proc).
bool descriptors_have_names();

}  // namespace hall
