#include "tools/record_password/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace hall {

namespace {

constexpr const char* kPrefix = ".change_dbpass-";

std::string random_suffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return {};
  std::string out;
  for (unsigned char b : bytes) out += kLetters[b % (sizeof kLetters - 1)];
  return out;
}

// The names in the open folder `dir`, without "." and "..".
std::vector<std::string> entries_of(int dir) {
  std::vector<std::string> names;
  int copy = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* d = ::fdopendir(copy);
  if (d == nullptr) {
    ::close(copy);
    return names;
  }
  ::rewinddir(d);
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

// Looks like a folder this user made just now: its own, 0700, empty,
// named or renamed since `since`.
bool fresh_folder_of_mine(int edb, const std::string& name, const timespec& since) {
  auto st = entry_at(edb, name);
  if (!st || !S_ISDIR(st->st_mode) || st->st_uid != ::geteuid() || (st->st_mode & 0777) != 0700) return false;
  if (st->st_ctim.tv_sec < since.tv_sec ||
      (st->st_ctim.tv_sec == since.tv_sec && st->st_ctim.tv_nsec < since.tv_nsec))
    return false;
  Fd fd(::openat(edb, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return fd.valid() && still_there(edb, name, fd.get()) && entries_of(fd.get()).empty();
}

}  // namespace

WorkFolder::WorkFolder(int edb, const std::function<void()>& named) : edb_(edb) {
  // The file system's clock, as it stamps the folder about to be made.
  timespec since{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &since);
  for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
    std::string suffix = random_suffix();
    if (suffix.empty()) return;
    std::string name = kPrefix + suffix;
    if (::mkdirat(edb_, name.c_str(), 0700) == 0) {
      name_ = name;
    } else if (errno != EEXIST) {
      return;
    }
  }
  if (name_.empty()) return;
  if (named) named();
  Fd fd(::openat(edb_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid() && errno != ENOENT && errno != ELOOP && errno != ENOTDIR) return;
  auto st = fd.valid() ? stat_of(fd.get()) : std::nullopt;
  auto folder = stat_of(edb_);
  // Only this user can have made a folder it owns with no access for
  // others; an empty one is as good as the one just made.
  if (st && folder && st->st_uid == ::geteuid() && (st->st_mode & 0777) == 0700 &&
      st->st_dev == folder->st_dev && entries_of(fd.get()).empty()) {
    fd_ = std::move(fd);
  } else {
    swapped_ = true;
    // The folder just made was renamed before it could be opened: it is
    // still empty, and goes with any other of this user's made meanwhile
    // (rmdir never removes a folder with anything in it).
    for (const std::string& name : entries_of(edb_)) {
      if (fresh_folder_of_mine(edb_, name, since)) ::unlinkat(edb_, name.c_str(), AT_REMOVEDIR);
    }
  }
}

WorkFolder::~WorkFolder() {
  if (made() && !kept_ && !removed_) remove();
}

bool WorkFolder::in_place() const { return still_there(edb_, name_, fd_.get()); }

std::string WorkFolder::reach(const std::string& entry) const { return name_of_descriptor(fd_.get()) + "/" + entry; }

void WorkFolder::remove_entries() const {
  for (const std::string& name : entries_of(fd_.get())) {
    if (::unlinkat(fd_.get(), name.c_str(), 0) != 0 && errno == EISDIR)
      ::unlinkat(fd_.get(), name.c_str(), AT_REMOVEDIR);
  }
}

std::string WorkFolder::current_name() const {
  if (in_place()) return name_;
  for (const std::string& name : entries_of(edb_)) {
    if (still_there(edb_, name, fd_.get())) return name;
  }
  return {};
}

std::string WorkFolder::remove() {
  removed_ = true;
  remove_entries();
  if (!entries_of(fd_.get()).empty()) return "临时文件夹 " + name_ + " 无法清空";
  // Looked up and removed again should another login swap names between
  // the two: only an empty folder is ever removed.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string name = current_name();
    if (name.empty()) break;
    ::unlinkat(edb_, name.c_str(), AT_REMOVEDIR);
    auto st = stat_of(fd_.get());
    if (st && st->st_nlink == 0) return {};
  }
  return "没能删掉自己的空临时文件夹 (原名 " + name_ + ")";
}

}  // namespace hall
