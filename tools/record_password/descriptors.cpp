/*
 * Implements the descriptor helpers: an owning Fd, stat lookups by entry name (without following
 * links) or by descriptor, and an inode comparison that still_there combines to tell whether a
 * name still holds the file opened earlier. The module also opens regular files without blocking,
 * copies with positioned reads and writes, and names descriptors through /proc/self/fd.
 */
#include "tools/record_password/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace hall {

Fd& Fd::operator=(Fd&& other) noexcept {
  // On a self-move, reset would close the descriptor and release would then return -1, leaving it
  // closed.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<struct stat> entry_at(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

std::optional<struct stat> stat_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return st;
}

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool still_there(int dir, const std::string& name, int fd) {
  auto now = entry_at(dir, name);
  auto open = stat_of(fd);
  return now && open && same_inode(*now, *open);
}

Fd open_regular_at(int dir, const std::string& name) {
  // O_NONBLOCK keeps the open from waiting on a fifo; O_NOFOLLOW makes it fail on a link.
  Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return fd;
  auto st = stat_of(fd.get());
  // Returning an empty Fd lets the local one close the non-regular file.
  if (!st || !S_ISREG(st->st_mode)) return Fd();
  return fd;
}

bool copy_contents(int from, int to, off_t size) {
  std::vector<char> buffer(1 << 16);
  off_t done = 0;
  for (;;) {
    ssize_t n = ::pread(from, buffer.data(), buffer.size(), done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    // For example, with size 100, a read of 120 bytes means the file grew, so the copy fails.
    if (done + n > size) return false;  // grew while copied
    for (ssize_t written = 0; written < n;) {
      ssize_t w = ::pwrite(to, buffer.data() + written, static_cast<size_t>(n - written), done + written);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      written += w;
    }
    done += n;
  }
  // A file that shrank ends with done below size and fails here.
  return done == size && ::fsync(to) == 0;
}

std::string name_of_descriptor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool descriptors_have_names() {
  Fd probe(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  auto open = probe.valid() ? stat_of(probe.get()) : std::nullopt;
  struct stat by_name {};
  // stat follows the /proc link, so the same inode as the open "/" proves the names resolve.
  return open && ::stat(name_of_descriptor(probe.get()).c_str(), &by_name) == 0 && same_inode(*open, by_name);
}

}  // namespace hall
