#include "tools/record_password/followed_links.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace hall {

namespace fs = std::filesystem;

namespace {

constexpr int kMostLinks = 8;

// Only root and this login may change it (or, for a folder, what it holds).
bool ours(const struct stat& st) { return st.st_uid == 0 || st.st_uid == ::geteuid(); }

// The folder above `shown`, as a path for messages only.
fs::path up(const fs::path& shown) {
  if (shown.empty() || shown.filename() == "." || shown.filename() == "..") return shown / "..";
  if (shown == shown.root_path()) return shown;
  return shown.parent_path();
}

// One look for a place: every folder is opened from the one before it,
// never by a path the system would resolve on its own.
class Way {
 public:
  // Follows the links at `name` in `dir` until `name` names no link;
  // `dir` and `shown` move along. False when refused or lost.
  bool settle(Fd& dir, fs::path& shown, std::string& name);
  const std::string& refused() const { return refused_; }

 private:
  // Moves `dir` into `name`, the next folder on the way to where `link` leads.
  bool enter(Fd& dir, fs::path& shown, const std::string& name, const fs::path& link);
  bool refuse(std::string why) {
    refused_ = std::move(why);
    return false;
  }
  bool refuse_way(const fs::path& link, const fs::path& folder) {
    return refuse(link.string() + " 是一个链接, 指向的路径经过别的用户的文件夹 " + folder.string() + ": 不会改它");
  }

  int links_ = 0;
  std::string refused_;
};

bool Way::settle(Fd& dir, fs::path& shown, std::string& name) {
  for (;;) {
    auto entry = entry_at(dir.get(), name);
    if (!entry || !S_ISLNK(entry->st_mode)) return true;
    const fs::path link = shown / name;
    auto holder = stat_of(dir.get());
    if (!holder) return false;
    if (!ours(*holder)) return refuse(link.string() + " 是一个链接, 在别的用户的文件夹里: 不会改它");
    if (holder->st_mode & (S_IWGRP | S_IWOTH))
      return refuse(link.string() + " 是一个链接, 在别人也能写的文件夹里: 不会改它");
    if (++links_ > kMostLinks) return false;
    char target[4096];
    ssize_t n = ::readlinkat(dir.get(), name.c_str(), target, sizeof target);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) return false;
    const fs::path to(std::string(target, static_cast<size_t>(n)));
    std::vector<std::string> steps;
    for (const fs::path& part : to.relative_path()) {
      if (!part.empty()) steps.push_back(part.string());
    }
    // The entry must be named at the end: a link ending in "/", "." or
    // ".." names a folder whose own way was never looked at.
    if (steps.empty() || steps.back() == "." || steps.back() == "..") return false;
    if (to.is_absolute()) {
      dir = Fd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      shown = "/";
      auto top = dir.valid() ? stat_of(dir.get()) : std::nullopt;
      if (!top) return false;
      if (!ours(*top)) return refuse_way(link, shown);
    }
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
      if (!enter(dir, shown, steps[i], link)) return false;
    }
    name = steps.back();
  }
}

bool Way::enter(Fd& dir, fs::path& shown, const std::string& name, const fs::path& link) {
  if (name == ".") return true;
  Fd next;
  if (name == "..") {
    next = Fd(::openat(dir.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    shown = up(shown);
  } else {
    // A link on the way obeys the same rule as the one it leads from.
    std::string entry = name;
    if (!settle(dir, shown, entry)) return false;
    next = Fd(::openat(dir.get(), entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    shown /= entry;
  }
  auto st = next.valid() ? stat_of(next.get()) : std::nullopt;
  if (!st) return false;
  if (!ours(*st)) return refuse_way(link, shown);
  dir = std::move(next);
  return true;
}

}  // namespace

Place find_place(const fs::path& path) {
  Place place;
  place.folder_path = path.parent_path();
  place.name = path.filename().string();
  place.folder = Fd(::open(place.folder_path.empty() ? "." : place.folder_path.c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder.valid()) return place;
  Way way;
  if (!way.settle(place.folder, place.folder_path, place.name)) {
    place.folder.reset();
    place.refused = way.refused();
  }
  return place;
}

}  // namespace hall
