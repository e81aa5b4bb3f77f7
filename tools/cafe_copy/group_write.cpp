/*
 * Walks a tree from an open folder. It sets each folder this effective user owns to 02775, and
 * gives each such regular file group read-write with no set-ID bits. Subfolders and files are
 * reached by descriptor through safe_open, never through a link. Each failed fchmod becomes one
 * line in problems, which give_group_write returns.
 */
#include "tools/cafe_copy/group_write.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "tools/cafe_copy/safe_open.h"

namespace hall {

namespace {

// Deeper than any song collection.
constexpr int kMaxDepth = 64;
constexpr mode_t kFolderMode = 02775;

class GroupWrite {
 public:
  std::vector<std::string> problems;

  void folder(int dir, const std::string& rel, int depth) {
    struct stat st {};
    if (fstat(dir, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) != kFolderMode &&
        fchmod(dir, kFolderMode) != 0)
      problem(rel, "cannot be made the group's");
    // Past 64 levels the folder itself is still changed, but nothing below it is visited.
    if (depth >= kMaxDepth) return;
    // A duplicate is listed because closedir closes the descriptor that fdopendir took, while dir
    // must stay open for fstatat and for the caller.
    int listing = dup(dir);
    DIR* d = listing >= 0 ? fdopendir(listing) : nullptr;
    if (d == nullptr) {
      if (listing >= 0) close(listing);
      return;  // not this user's to read: nothing of it is this user's
    }
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string child = rel.empty() ? name : rel + "/" + name;
      if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        int sub = open_folder_at(dir, name);
        if (sub >= 0) {
          folder(sub, child, depth + 1);
          close(sub);
        }
      } else if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && mode_of_file(st.st_mode) != (st.st_mode & 07777)) {
        file(dir, name, child);
      }
    }
    closedir(d);
  }

 private:
  // Example: 04755 becomes 0775, and 0644 becomes 0664.
  static mode_t mode_of_file(mode_t mode) { return ((mode & 07777) | 0060) & ~static_cast<mode_t>(06000); }

  void file(int dir, const std::string& name, const std::string& rel) {
    struct stat st {};
    int fd = open_regular_at(dir, name, &st);
    if (fd < 0) return;  // gone or swapped meanwhile: not this walk's
    if (st.st_uid == geteuid() && fchmod(fd, mode_of_file(st.st_mode)) != 0) problem(rel, "cannot be made the group's");
    close(fd);
  }

  void problem(const std::string& rel, const std::string& why) {
    // Reads errno, so it must follow the failed fchmod with no call in between.
    problems.push_back((rel.empty() ? "." : rel) + ": " + why + ": " + strerror(errno));
  }
};

}  // namespace

std::vector<std::string> give_group_write(int folder) {
  GroupWrite walk;
  walk.folder(folder, "", 0);
  return walk.problems;
}

}  // namespace hall
