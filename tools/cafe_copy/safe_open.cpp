#include "tools/cafe_copy/safe_open.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace hall {

namespace {

int open_checked(int dir, const std::string& name, int flags, mode_t kind, int wrong, struct stat* out) {
  int fd = openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != kind) {
    close(fd);
    errno = wrong;
    return -1;
  }
  if (out) *out = st;
  return fd;
}

}  // namespace

int open_folder_at(int dir, const std::string& name) {
  return open_checked(dir, name, O_RDONLY | O_DIRECTORY, S_IFDIR, ENOTDIR, nullptr);
}

int open_regular_at(int dir, const std::string& name, struct stat* st) {
  return open_checked(dir, name, O_RDONLY, S_IFREG, EINVAL, st);
}

int open_folder_path(int dir, const std::string& path, std::string* failed) {
  int fd = dup(dir);
  if (fd < 0) return -1;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    int next = open_folder_at(fd, part);
    int saved = errno;
    close(fd);
    if (next < 0) {
      if (failed) *failed = path.substr(0, end);
      errno = saved;
      return -1;
    }
    fd = next;
  }
  return fd;
}

std::string printable(const std::string& name) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(name.data());
  const size_t n = name.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    // C0 and C1 controls (U+0080..U+009F is 0xC2 0x80..0x9F) are a terminal's commands.
    if (ok && len == 1 && (c < 0x20 || c == 0x7F)) ok = false;
    if (ok && len == 2 && c == 0xC2 && s[i + 1] < 0xA0) ok = false;
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out.append(name, i, len);
    i += len;
  }
  return out;
}

}  // namespace hall
