#include "tools/cafe_copy/cafe_copy.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "tools/cafe_copy/safe_open.h"

namespace hall {

namespace {

// Deeper than any song collection; a deeper tree is a trap.
constexpr int kMaxDepth = 64;
// A new folder of the café's: the group writes it, new files keep the group.
constexpr mode_t kFolderMode = 02775;
// What a folder, a link or a file's own entry takes on a disk, about.
constexpr int64_t kEntryBytes = 4096;

int64_t megabytes(int64_t bytes) { return (std::max<int64_t>(bytes, 0) + (1 << 20) - 1) >> 20; }

std::string failed(const char* what) { return std::string(what) + ": " + strerror(errno); }

// The names in an open folder, but for . and ..; false when it cannot be read.
bool names_in(int dir, std::vector<std::string>* names) {
  int listing = dup(dir);
  DIR* d = listing >= 0 ? fdopendir(listing) : nullptr;
  if (d == nullptr) {
    if (listing >= 0) close(listing);
    return false;
  }
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names->emplace_back(e->d_name);
  closedir(d);
  return true;
}

// What `name` in `dir` holds, in bytes: a file its length, a folder its
// content. What is not copied counts for little.
int64_t size_of(int dir, const std::string& name, int depth) {
  struct stat st {};
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (S_ISREG(st.st_mode)) return std::max<int64_t>(st.st_size, 0) + kEntryBytes;
  if (!S_ISDIR(st.st_mode) || depth >= kMaxDepth) return kEntryBytes;
  int folder = open_folder_at(dir, name);
  std::vector<std::string> names;
  int64_t total = kEntryBytes;
  if (folder >= 0 && names_in(folder, &names))
    for (const std::string& child : names) total += size_of(folder, child, depth + 1);
  if (folder >= 0) close(folder);
  return total;
}

int64_t free_bytes(int dir) {
  struct statvfs s {};
  if (fstatvfs(dir, &s) != 0) return 0;
  return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize);
}

// Copies into a folder only this user may enter, so nothing in it can be
// swapped, added to or held open by anyone else while it is made.
class Copier {
 public:
  Copier(CopyReport& report, int64_t budget) : report_(report), budget_(budget) {}

  // `name` of `from` as `name` in `to`. False, with `why`, when the entry
  // cannot be whole; what is left out on purpose (a fifo inside a folder,
  // say) is reported and does not stop it.
  bool copy(int from, int to, const std::string& name, const std::string& rel, int depth, std::string* why) {
    struct stat st {};
    if (fstatat(from, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (depth == 0) *why = failed("cannot be looked at");
      return depth > 0;  // gone meanwhile
    }
    std::string left_out;
    if (S_ISDIR(st.st_mode) && depth < kMaxDepth) {
      if (!folder(from, to, name, rel, depth, why)) return false;
    } else if (S_ISREG(st.st_mode)) {
      if (!file(from, to, name, &left_out) && stopped_) {
        *why = rel + ": " + left_out;
        return false;
      }
    } else if (S_ISLNK(st.st_mode)) {
      link(from, to, name, &left_out);
    } else {
      left_out = S_ISDIR(st.st_mode) ? "folders nested too deep" : "not a regular file, folder or link";
    }
    if (left_out.empty()) return true;
    if (depth == 0) {
      *why = left_out;
      return false;
    }
    report_.left_out.push_back(rel + ": " + left_out);
    return true;
  }

 private:
  bool folder(int from, int to, const std::string& name, const std::string& rel, int depth, std::string* why) {
    int src = open_folder_at(from, name);
    std::vector<std::string> names;
    bool whole = src >= 0 && names_in(src, &names);
    if (!whole) *why = rel + ": " + failed("cannot be read");
    int dst = whole && mkdirat(to, name.c_str(), kFolderMode) == 0 ? open_folder_at(to, name) : -1;
    if (whole && (dst < 0 || fchmod(dst, kFolderMode) != 0)) {  // mkdir's mode is cut by the umask
      *why = rel + ": " + failed("cannot be made");
      whole = false;
    }
    for (size_t i = 0; whole && i < names.size(); ++i)
      whole = copy(src, dst, names[i], rel + "/" + names[i], depth + 1, why);
    if (src >= 0) close(src);
    if (dst >= 0) close(dst);
    return whole;
  }

  // A file of the café's: the group's to write, never set-ID, its times kept.
  bool file(int from, int to, const std::string& name, std::string* why) {
    struct stat st {};
    int src = open_regular_at(from, name, &st);
    if (src < 0) {
      *why = errno == ELOOP || errno == EINVAL ? "changed while copied" : failed("cannot be read");
      return false;
    }
    const mode_t mode = (st.st_mode & 0777) | 0660;
    int dst = openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    bool ok = dst >= 0 && fchmod(dst, mode) == 0 && copy_bytes(src, dst, st.st_size, why) && futimens(dst, times) == 0;
    if (!ok && why->empty()) *why = failed("cannot be copied");
    if (dst >= 0) close(dst);
    close(src);
    return ok;
  }

  // At most `length` bytes (what the file held when it was looked at), and
  // no more than is left of the room the entry was measured for.
  bool copy_bytes(int src, int dst, off_t length, std::string* why) {
    char buf[1 << 16];
    for (off_t done = 0; done < length;) {
      if (budget_ <= 0) {
        stopped_ = true;
        *why = "grew beyond the room it was measured for";
        return false;
      }
      const off_t want = std::min<off_t>({static_cast<off_t>(sizeof buf), length - done, budget_});
      ssize_t n = pread(src, buf, static_cast<size_t>(want), done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n == 0;  // shorter now: what is there is copied
      for (ssize_t put = 0; put < n;) {
        ssize_t w = write(dst, buf + put, static_cast<size_t>(n - put));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          stopped_ = true;
          *why = failed("cannot be written");
          return false;
        }
        put += w;
      }
      done += n;
      budget_ -= n;
    }
    return true;
  }

  static bool link(int from, int to, const std::string& name, std::string* why) {
    char target[4096];
    ssize_t n = readlinkat(from, name.c_str(), target, sizeof target);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) {
      *why = "a link that cannot be read";
      return false;
    }
    if (symlinkat(std::string(target, static_cast<size_t>(n)).c_str(), to, name.c_str()) == 0) return true;
    *why = failed("a link that cannot be made");
    return false;
  }

  CopyReport& report_;
  int64_t budget_;
  bool stopped_ = false;  // the disk or the room ran out: the entry cannot be whole
};

// Each folder on the way made where missing (the group's), none followed
// where it is a link.
int make_folder_path(int dir, const std::vector<std::string>& parts, size_t n, std::string* failed_at) {
  int fd = dup(dir);
  for (size_t i = 0; fd >= 0 && i < n; ++i) {
    bool made = mkdirat(fd, parts[i].c_str(), kFolderMode) == 0;
    int next = open_folder_at(fd, parts[i]);
    if (next >= 0 && made) (void)fchmod(next, kFolderMode);
    close(fd);
    fd = next;
    if (fd < 0) *failed_at = join_parts(parts, i + 1);
  }
  return fd;
}

// A folder of its own in the café's place, named after the entry, that
// only this user may enter until the entry in it is complete.
int private_folder(int to, const std::string& name, std::string* building) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *building = "." + name + ".copying-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    if (mkdirat(to, building->c_str(), 0700) == 0) return open_folder_at(to, *building);
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Why `rel` is not copied, or empty once it is in the café's place.
std::string copy_whole(int src, int dst, const std::string& name, const std::string& rel, int64_t keep_free,
                       CopyReport& report) {
  struct stat st {};
  if (fstatat(dst, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return "the café's place has one";
  const int64_t need = size_of(src, name, 0), room = free_bytes(dst) - keep_free;
  if (need > room)
    return "it holds " + std::to_string(megabytes(need)) + " MB, the café's disk has " +
           std::to_string(megabytes(room)) + " MB free beyond the " + std::to_string(megabytes(keep_free)) +
           " MB it keeps free ([upload] keepfreemb)";
  std::string building, why;
  int inside = private_folder(dst, name, &building);
  if (inside < 0) return failed("cannot be made");
  bool whole = Copier(report, need).copy(src, inside, name, rel, 0, &why);
  if (whole && renameat2(inside, name.c_str(), dst, name.c_str(), RENAME_NOREPLACE) != 0)
    why = errno == EEXIST ? "the café's place has one now" : failed("cannot be named");
  close(inside);
  if (unlinkat(dst, building.c_str(), AT_REMOVEDIR) == 0) return why;
  return why.empty() ? why : why + "; what was copied of it is in " + building;
}

}  // namespace

void copy_cafe_entry(int from, int to, const std::string& rel, int64_t keep_free, CopyReport& report) {
  const std::vector<std::string> parts = path_parts(rel);
  if (parts.empty()) return;
  std::string failed_at;
  int src = open_folder_path(from, join_parts(parts, parts.size() - 1), &failed_at);
  struct stat st {};
  if (src < 0 || fstatat(src, parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) report.not_copied.push_back(rel + ": " + failed_at + " is not a folder");
    if (src >= 0) close(src);
    return;  // nothing of it to copy
  }
  int dst = make_folder_path(to, parts, parts.size() - 1, &failed_at);
  const std::string why = dst < 0 ? failed_at + " in the café's place is a link or not a folder"
                                  : copy_whole(src, dst, parts.back(), rel, keep_free, report);
  if (why.empty()) report.copied.push_back(rel);
  else report.not_copied.push_back(rel + ": " + why);
  close(src);
  if (dst >= 0) close(dst);
}

}  // namespace hall
