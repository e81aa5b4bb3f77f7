/*
 * Opens names relative to a folder descriptor without following links or blocking, then checks on
 * the opened descriptor that the kind is right. open_folder_path chains those opens one component
 * at a time. make_new_file_at writes an unnamed O_TMPFILE and names it only once it is complete.
 * The path and printing helpers prepare names for these calls and for messages.
 */
#include "tools/cafe_copy/safe_open.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace hall {

namespace {

int open_checked(int dir, const std::string& name, int flags, mode_t kind, int wrong, struct stat* out) {
  // O_NOFOLLOW makes a final link fail with ELOOP, and O_NONBLOCK keeps a fifo from holding the
  // open. A kind other than `kind` closes the descriptor and sets errno to `wrong`.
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
  const std::vector<std::string> parts = path_parts(path);
  // Each step opens the next component below the last one, then closes the last; errno is saved
  // across that close. Example: for "a/b/c" with b missing, failed gets "a/b".
  for (size_t i = 0; fd >= 0 && i < parts.size(); ++i) {
    int next = open_folder_at(fd, parts[i]);
    int saved = errno;
    close(fd);
    if (next < 0) {
      if (failed) *failed = join_parts(parts, i + 1);
      errno = saved;
    }
    fd = next;
  }
  return fd;
}

bool make_new_file_at(int dir, const std::string& name, const std::string& bytes, mode_t mode) {
  int fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // Fails with EEXIST if name already exists, so nothing is replaced.
  ok = ok && linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  const int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

std::vector<std::string> path_parts(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Example: "a//./b/" gives {"a", "b"}.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

std::string join_parts(const std::vector<std::string>& parts, size_t n) {
  std::string joined;
  for (size_t i = 0; i < n && i < parts.size(); ++i) joined += (i ? "/" : "") + parts[i];
  return joined;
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
    // Example: 0xC2 0x9B fails here, so 0xC2 becomes \302, and on the next pass the lone 0x9B
    // becomes \233.
    if (ok && len == 2 && c == 0xC2 && s[i + 1] < 0xA0) ok = false;
    if (!ok) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
      ++i;
      continue;
    }
    out.append(name, i, len);
    i += len;
  }
  return out;
}

}  // namespace hall
