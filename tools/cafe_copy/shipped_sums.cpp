/*
 * Maps each md5sums path below a prefix to its checksum. It also hashes an open file with Qt's MD5
 * into hex that can be compared with the map's values.
 */
#include "tools/cafe_copy/shipped_sums.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <sstream>

#include "tools/cafe_copy/safe_open.h"

namespace hall {

namespace {

// dpkg's md5sums of a package this size stay far below this.
constexpr size_t kMaxSumsBytes = 4 << 20;

}  // namespace

std::map<std::string, std::string> read_shipped_sums(const std::string& file, const std::string& prefix) {
  std::map<std::string, std::string> sums;
  struct stat st {};
  int fd = open_regular_at(AT_FDCWD, file, &st);
  if (fd < 0) return sums;
  std::string text;
  char buf[65536];
  ssize_t n;
  while (text.size() < kMaxSumsBytes && (n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // A kept line has 32 characters, two spaces and a non-empty path. With prefix "opt/hall/",
    // "opt/hall/skin/a.png" is keyed "skin/a.png".
    if (line.size() < 35 || line[32] != ' ' || line[33] != ' ') continue;
    std::string path = line.substr(34);
    if (path.starts_with(prefix)) sums[path.substr(prefix.size())] = line.substr(0, 32);
  }
  return sums;
}

std::string md5_of(int fd) {
  QCryptographicHash hash(QCryptographicHash::Md5);
  char buf[65536];
  // Rewinds first, so a descriptor that was already read is still hashed whole.
  if (lseek(fd, 0, SEEK_SET) != 0) return {};
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) return {};
    if (n == 0) break;
    hash.addData(QByteArrayView(buf, n));
  }
  return hash.result().toHex().toStdString();
}

}  // namespace hall
