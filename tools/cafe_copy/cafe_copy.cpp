#include "tools/cafe_copy/cafe_copy.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "tools/cafe_copy/safe_open.h"
#include "tools/cafe_copy/shipped_sums.h"

namespace hall {

namespace {

// Deeper than any song collection; a deeper tree is a trap.
constexpr int kMaxDepth = 64;
// Larger than any song or record file; a larger one would fill the disk.
constexpr off_t kMaxFileBytes = off_t{16} << 30;
// A new folder of the café's: the group writes it, new files keep the group.
constexpr mode_t kFolderMode = 02775;

class Copier {
 public:
  explicit Copier(const std::map<std::string, std::string>& shipped) : shipped_(shipped) {}
  CopyReport report;

  void entry(int from, int to, const std::string& rel) {
    const size_t slash = rel.rfind('/');
    const std::string parent = slash == std::string::npos ? "" : rel.substr(0, slash);
    const std::string name = rel.substr(slash + 1);
    std::string failed;
    int from_parent = open_folder_path(from, parent, &failed);
    if (from_parent < 0) {
      if (errno != ENOENT) keep(failed, "not a folder: nothing below it copied");
      return;
    }
    struct stat st {};
    if (fstatat(from_parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      close(from_parent);
      return;  // nothing of it to copy
    }
    int to_parent = make_folder_path(to, parent, &failed);
    if (to_parent < 0) {
      keep(rel, failed + " in the café's place is a link or not a folder: nothing copied through it");
    } else {
      copy(from_parent, to_parent, name, rel, 0);
      close(to_parent);
    }
    close(from_parent);
    remove_emptied_parents(from, parent);
  }

 private:
  void keep(const std::string& rel, const std::string& why) { report.kept.push_back(rel + ": " + why); }

  static bool same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

  static bool exists_at(int dir, const std::string& name) {
    struct stat st {};
    return fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  }

  // Removes the name `name` of `dir` only while it still names `copied`.
  bool remove_if_same(int dir, const std::string& name, const struct stat& copied, int flags) {
    struct stat now {};
    if (fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!same(now, copied)) {
      errno = ESTALE;
      return false;
    }
    return unlinkat(dir, name.c_str(), flags) == 0;
  }

  // Each component made where missing, none followed where it is a link.
  int make_folder_path(int dir, const std::string& path, std::string* failed) {
    int fd = dup(dir);
    size_t start = 0;
    while (fd >= 0 && start < path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      const std::string part = path.substr(start, end - start);
      start = end + 1;
      int next = make_folder_at(fd, part);
      close(fd);
      fd = next;
      if (fd < 0) *failed = path.substr(0, end);
    }
    return fd;
  }

  int make_folder_at(int dir, const std::string& name) {
    if (mkdirat(dir, name.c_str(), kFolderMode) == 0) ++report.copied;
    int fd = open_folder_at(dir, name);
    // mkdir's mode is cut by the umask, and the group bit is not inherited on every file system.
    if (fd >= 0) {
      struct stat st {};
      if (fstat(fd, &st) == 0 && st.st_uid == geteuid()) (void)fchmod(fd, kFolderMode);
    }
    return fd;
  }

  void remove_emptied_parents(int from, std::string parent) {
    while (!parent.empty()) {
      const size_t slash = parent.rfind('/');
      const std::string up = slash == std::string::npos ? "" : parent.substr(0, slash);
      std::string failed;
      int dir = open_folder_path(from, up, &failed);
      if (dir < 0) return;
      const std::string name = parent.substr(slash + 1);
      bool removed = unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;
      close(dir);
      if (!removed) return;
      parent = up;
    }
  }

  void copy(int from, int to, const std::string& name, const std::string& rel, int depth) {
    struct stat st {};
    if (fstatat(from, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;  // gone meanwhile
    switch (st.st_mode & S_IFMT) {
      case S_IFDIR: copy_folder(from, to, name, rel, depth); break;
      case S_IFREG: copy_file(from, to, name, rel); break;
      case S_IFLNK: copy_link(from, to, name, rel, st); break;
      default: keep(rel, "not a regular file, folder or link: not copied");
    }
  }

  void copy_folder(int from, int to, const std::string& name, const std::string& rel, int depth) {
    if (depth >= kMaxDepth) return keep(rel, "folders nested too deep: not copied");
    int src = open_folder_at(from, name);
    if (src < 0) return keep(rel, std::string("cannot be opened: ") + strerror(errno));
    struct stat src_st {};
    fstat(src, &src_st);
    int dst = make_folder_at(to, name);
    if (dst < 0) {
      close(src);
      return keep(rel, "the café's place has one that is a link or not a folder: not copied");
    }
    std::vector<std::string> names;
    int listing = dup(src);
    DIR* d = listing >= 0 ? fdopendir(listing) : nullptr;
    const bool listed = d != nullptr;
    if (!listed) {
      if (listing >= 0) close(listing);
      keep(rel, "cannot be read");
    } else {
      while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
      }
      closedir(d);
    }
    for (const std::string& child : names) copy(src, dst, child, rel + "/" + child, depth + 1);
    close(dst);
    close(src);
    // Empty once everything in it was copied; otherwise what is left was reported.
    if (!remove_if_same(from, name, src_st, AT_REMOVEDIR) && errno != ENOTEMPTY && errno != EEXIST && listed)
      keep(rel, "copied, but the earlier folder cannot be removed from here");
  }

  void copy_file(int from, int to, const std::string& name, const std::string& rel) {
    struct stat st {};
    int src = open_regular_at(from, name, &st);
    if (src < 0) {
      return keep(rel, errno == ELOOP || errno == EINVAL ? "changed while copied: not copied"
                                                         : std::string("cannot be read: ") + strerror(errno));
    }
    auto sum = shipped_.find(rel);
    if (sum != shipped_.end() && md5_of(src) == sum->second) {
      close(src);
      if (remove_if_same(from, name, st, 0)) ++report.dropped;
      else keep(rel, "as shipped, but cannot be removed from here");
      return;
    }
    if (exists_at(to, name)) {
      close(src);
      return keep(rel, "the café's place has one: not replaced");
    }
    if (st.st_size > kMaxFileBytes) {
      close(src);
      return keep(rel, "too large: not copied");
    }
    std::string why;
    bool made = write_copy(src, st, to, name, &why);
    close(src);
    if (!made) return keep(rel, why);
    ++report.copied;
    if (!remove_if_same(from, name, st, 0)) keep(rel, "copied, but the earlier one cannot be removed from here");
  }

  // A new file of the café's: the group's to write, never set-ID. Made as
  // an unnamed file and given its name once complete, so nobody sees half
  // a copy and an existing name is never replaced.
  bool write_copy(int src, const struct stat& st, int to, const std::string& name, std::string* why) {
    const mode_t mode = (st.st_mode & 0777) | 0660;
    int dst = openat(to, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    const bool unnamed = dst >= 0;
    if (!unnamed) dst = openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (dst < 0) {
      *why = errno == EEXIST ? "the café's place has one: not replaced" : std::string("cannot be made: ") + strerror(errno);
      return false;
    }
    bool ok = fchmod(dst, mode) == 0 && copy_bytes(src, dst);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && futimens(dst, times) == 0;
    if (ok && unnamed) {
      const std::string self = "/proc/self/fd/" + std::to_string(dst);
      ok = linkat(AT_FDCWD, self.c_str(), to, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
      if (!ok && errno == EEXIST) {
        close(dst);
        *why = "the café's place has one: not replaced";
        return false;
      }
    }
    int saved = errno;
    if (!ok && !unnamed) {
      struct stat made {};
      if (fstat(dst, &made) == 0) remove_if_same(to, name, made, 0);
    }
    close(dst);
    if (!ok) *why = std::string("cannot be copied: ") + strerror(saved);
    return ok;
  }

  static bool copy_bytes(int src, int dst) {
    char buf[1 << 16];
    if (lseek(src, 0, SEEK_SET) != 0) return false;
    for (;;) {
      ssize_t n = read(src, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      for (ssize_t done = 0; done < n;) {
        ssize_t w = write(dst, buf + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += w;
      }
    }
  }

  void copy_link(int from, int to, const std::string& name, const std::string& rel, const struct stat& st) {
    char target[4096];
    ssize_t n = readlinkat(from, name.c_str(), target, sizeof target);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) return keep(rel, "a link that cannot be read: not copied");
    if (symlinkat(std::string(target, static_cast<size_t>(n)).c_str(), to, name.c_str()) != 0) {
      return keep(rel, errno == EEXIST ? "the café's place has one: not replaced" : "a link that cannot be made: not copied");
    }
    ++report.copied;
    if (!remove_if_same(from, name, st, 0)) keep(rel, "copied, but the earlier link cannot be removed from here");
  }

  const std::map<std::string, std::string>& shipped_;
};

}  // namespace

CopyReport copy_cafe_entries(int from, int to, const std::vector<std::string>& entries,
                             const std::map<std::string, std::string>& shipped) {
  Copier copier(shipped);
  for (const std::string& rel : entries) copier.entry(from, to, rel);
  return copier.report;
}

}  // namespace hall
