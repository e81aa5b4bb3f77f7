#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/kept_connections.h"
#include "platform/db/record_file.h"

namespace hall {
namespace {

// The salt (16 bytes) and the start of the first page after it, where
// SQLite's change counter lies: encrypted with a fresh IV at every write.
constexpr size_t kHeadBytes = 128;

template <class T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

std::string db_change_stamp(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  char head[kHeadBytes];
  ssize_t n = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  if (n <= 0) return {};
  std::string stamp;
  put(stamp, st.st_dev);
  put(stamp, st.st_ino);
  put(stamp, st.st_size);
  stamp.append(head, size_t(n));
  return stamp;
}

void db_derive_keys_ahead(const std::vector<std::string>& paths, const Text& password) {
  for (const std::string& path : paths) db_detail::derive_key_ahead(path, password.gbk());
}

void db_settle_keys_ahead() { db_detail::settle_keys_ahead(10000); }

}  // namespace hall
