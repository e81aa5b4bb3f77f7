#include "tools/record_password/settings_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/record_password/followed_links.h"

namespace hall {

namespace fs = std::filesystem;

namespace {

constexpr off_t kLargestSettings = 1 << 20;  // config.ini is a few kilobytes

bool write_fully(int fd, const Bytes& data) {
  for (size_t done = 0; done < data.size();) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A name beside the file, as the platform's own atomic writes make them
// (".config.ini:XXXXXX"), so hallserver clears one a crash left.
std::string temp_name(const std::string& name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return {};
  std::string out = "." + name + ":";
  for (unsigned char b : bytes) out += kLetters[b % (sizeof kLetters - 1)];
  return out;
}

}  // namespace

SettingsFile::SettingsFile(const fs::path& file) : shown_(file) {
  Place place = find_place(file);
  folder_path_ = place.folder_path;
  name_ = place.name;
  folder_ = std::move(place.folder);
  if (!place.refused.empty()) {
    problem_ = place.refused;
    return;
  }
  if (folder_.valid()) {
    file_ = open_regular_at(folder_.get(), name_);
    auto st = file_.valid() ? stat_of(file_.get()) : std::nullopt;
    // A second name could be a file of someone else's, linked in to be
    // read and written out again where the group reads it.
    if (st && st->st_nlink != 1) {
      problem_ = (folder_path_ / name_).string() + " 还有别的名字 (硬链接), 不是设置文件本身: 不会改它";
      return;
    }
    if (st && st->st_size <= kLargestSettings) {
      file_st_ = *st;
      content_.resize(static_cast<size_t>(st->st_size));
      if (::pread(file_.get(), content_.data(), content_.size(), 0) == static_cast<ssize_t>(content_.size())) return;
    }
  }
  file_.reset();
  problem_ = "无法读取 " + shown_.string();
}

std::string SettingsFile::replace(const Bytes& content, bool* swapped) {
  const std::string shown = (folder_path_ / name_).string();
  const std::string temp = temp_name(name_);
  Fd out(temp.empty() ? -1
                      : ::openat(folder_.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 0600));
  if (!out.valid()) return "无法写入 " + shown + ": " + std::strerror(errno);
  const uid_t owner = ::geteuid() == 0 ? file_st_.st_uid : static_cast<uid_t>(-1);
  // The group is kept where this login may give it; the mode always.
  (void)!::fchown(out.get(), owner, file_st_.st_gid);
  bool written = ::fchmod(out.get(), file_st_.st_mode & 0666) == 0 && write_fully(out.get(), content) &&
                 ::fsync(out.get()) == 0;
  std::string problem;
  if (!written) {
    problem = "无法写入 " + shown;
  } else if (!still_there(folder_.get(), name_, file_.get())) {
    *swapped = true;
    problem = shown + " 在改密码时被别人换掉了";
  } else if (::renameat(folder_.get(), temp.c_str(), folder_.get(), name_.c_str()) != 0) {
    problem = "无法写入 " + shown + ": " + std::strerror(errno);
  } else if (!still_there(folder_.get(), name_, out.get())) {
    *swapped = true;
    return shown + " 刚写好就被别人换掉了";
  } else {
    return {};
  }
  // Only the temp file this run made is removed, never a name swapped in.
  if (still_there(folder_.get(), temp, out.get())) ::unlinkat(folder_.get(), temp.c_str(), 0);
  return problem;
}

}  // namespace hall
