#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace hall {
namespace {

bool write_fully(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool file_exists(const Text& path) {
  std::error_code ec;
  return fs::is_regular_file(native_path(path), ec);
}

bool folder_exists(const Text& path) {
  std::error_code ec;
  return fs::is_directory(native_path(path), ec);
}

bool make_folder(const Text& path) {
  std::error_code ec;
  std::string p = native_path(path);
  fs::create_directories(p, ec);
  return fs::is_directory(p, ec);
}

int64_t file_size(const Text& path) {
  std::error_code ec;
  auto n = fs::file_size(native_path(path), ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

bool file_delete(const Text& path) {
  std::error_code ec;
  std::string p = native_path(path);
  if (!fs::is_regular_file(p, ec)) return false;
  return fs::remove(p, ec);
}

bool file_rename(const Text& from, const Text& to) {
  std::error_code ec;
  std::string src = native_path(from), dst = native_path(to);
  if (!fs::exists(src, ec)) return false;
  if (fs::exists(dst, ec)) {
    // The lookup of `to` found another file: never replaced. It found the
    // file itself: a change of letter case ("abc.mp3" -> "ABC.mp3") or of
    // spelling on disk (a GBK name becomes UTF-8), written as given.
    if (!fs::equivalent(src, dst, ec) || ec) return false;
    dst = native_path_as_written(to);
    if (dst == src) return false;  // nothing to change
  }
  fs::rename(src, dst, ec);
  return !ec;
}

bool file_move(const Text& from, const Text& to) {
  std::error_code ec;
  std::string src = native_path(from), dst = native_path(to);
  if (!fs::is_regular_file(src, ec) || fs::exists(dst, ec)) return false;
  fs::rename(src, dst, ec);
  if (!ec) return true;
  // Another file system: copy, then remove the original.
  ec.clear();
  fs::copy_file(src, dst, ec);
  if (ec) return false;
  fs::remove(src, ec);
  return true;
}

bool file_copy(const Text& from, const Text& to) {
  std::error_code ec;
  fs::copy_file(native_path(from), native_path(to), fs::copy_options::overwrite_existing, ec);
  return !ec;
}

FileRead file_read(const Text& path, Bytes* content) { return file_read_native(native_path(path), content); }

bool file_read_tail_native(const std::string& native, size_t count, Bytes* tail) {
  tail->clear();
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    off_t size = st.st_size;
    size_t n = size < off_t(count) ? size_t(size) : count;
    tail->resize(n);
    ssize_t got = n == 0 ? 0 : ::pread(fd, tail->data(), n, size - off_t(n));
    ok = got == ssize_t(n);
  }
  ::close(fd);
  if (!ok) tail->clear();
  return ok;
}

FileRead file_read_native(const std::string& native, Bytes* content) {
  content->clear();
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? FileRead::missing : FileRead::failed;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      content->clear();
      return FileRead::failed;
    }
    content->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return FileRead::read;
}

Bytes file_read_all(const Text& path, bool* ok) {
  Bytes content;
  bool read = file_read(path, &content) == FileRead::read;
  if (ok) *ok = read;
  return content;
}

namespace {

// The temp file of a write: "." + name + ":" + six random characters.
// is_bare_name refuses the colon, so no file written under a name that
// passed it can ever be taken for a leftover and removed.
constexpr size_t kTempMarkBytes = 8;
constexpr char kTempSeparator = ':';
constexpr size_t kNameMaxBytes = 255;  // NAME_MAX of Linux file systems

}  // namespace

namespace {

// The file a write replaces: a link is followed to the file it names, so a
// settings file linked into another folder is replaced there, in its own
// folder, and the link stays.
fs::path write_target(fs::path p) {
  constexpr int kMaxHops = 40;  // as the kernel's own limit
  for (int hop = 0; hop < kMaxHops; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(p, ec)) break;
    fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p;
}

}  // namespace

int remove_write_leftovers(const Text& folder, const Text& pattern) {
  constexpr size_t kRandom = kTempMarkBytes - 2;  // the six characters of mkstemp
  std::string mask = pattern.to_utf8();
  fs::path scan(native_path(folder));
  std::error_code ec;
  // A file reached through a link is written in its own folder: its temp
  // files are there, named after it.
  if (mask.find_first_of("*?") == std::string::npos) {
    fs::path named(native_path(folder + "\\"_gbk + pattern));
    if (fs::is_symlink(named, ec)) {
      fs::path target = write_target(named);
      scan = target.parent_path();
      mask = target.filename().string();
    }
  }
  int removed = 0;
  for (fs::directory_iterator it(scan, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    const std::string name = it->path().filename().string();
    if (name.size() <= kTempMarkBytes || name.front() != '.' ||
        name[name.size() - kRandom - 1] != kTempSeparator)
      continue;
    const std::string random = name.substr(name.size() - kRandom);
    if (!std::all_of(random.begin(), random.end(), [](unsigned char c) { return std::isalnum(c); })) continue;
    const std::string target = name.substr(1, name.size() - kTempMarkBytes);
    if (fnmatch(mask.c_str(), target.c_str(), FNM_CASEFOLD) != 0) continue;
    if (fs::remove(it->path(), ec2)) ++removed;
  }
  return removed;
}

bool file_name_storable(const Text& bare_name) {
  return bare_name.to_utf8().size() + kTempMarkBytes <= kNameMaxBytes;
}


bool file_write_all(const Text& path, const Bytes& data) {
  fs::path target = write_target(native_path(path));
  std::error_code ec;
  if (fs::is_directory(target, ec)) return false;
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string tmpl = (folder / ("." + target.filename().string() + kTempSeparator + "XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return false;
  // Keep the mode of the file being replaced (record files are 0600).
  struct stat st {};
  mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
  fchmod(fd, mode);
  bool good = write_fully(fd, data.data(), data.size()) && fsync(fd) == 0;
  good = (::close(fd) == 0) && good;
  if (good) good = ::rename(tmpl.c_str(), target.c_str()) == 0;
  if (!good) ::unlink(tmpl.c_str());
  return good;
}

}  // namespace hall
