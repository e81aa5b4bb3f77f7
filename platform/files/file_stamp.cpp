#include "platform/files/file_stamp.h"

#include <sys/stat.h>
#include <time.h>

namespace hall {
namespace {

template <class T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

bool file_stamp(const std::string& native_path, FileStamp* stamp) {
  struct stat st {};
  if (::stat(native_path.c_str(), &st) != 0) return false;
  std::string b;
  put(b, st.st_dev);
  put(b, st.st_ino);
  put(b, st.st_size);
  put(b, st.st_mtim.tv_sec);
  put(b, st.st_mtim.tv_nsec);
  put(b, st.st_ctim.tv_sec);
  put(b, st.st_ctim.tv_nsec);
  put(b, st.st_mode);
  stamp->bytes = std::move(b);
  // File times come from the coarse clock; the fine one would only add a
  // system call for what a second's margin covers anyway.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  stamp->settled = now.tv_sec - st.st_ctim.tv_sec >= 2;
  stamp->is_folder = S_ISDIR(st.st_mode);
  return true;
}

}  // namespace hall
