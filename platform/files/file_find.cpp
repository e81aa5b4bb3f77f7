// Wildcard search in one folder, one name per call, as the console's folder
// scans use it. The state is per thread: scans run on worker threads.
#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace hall {
namespace {

struct FindState {
  std::vector<std::string> names;  // each as disk_name_utf8 reads it
  size_t next = 0;
};

thread_local FindState find_state;

}  // namespace

Text file_find(const Text& pattern) {
  if (pattern.empty()) return file_find_next();
  find_state = {};
  // The mask is never a name to look up: only its folder is.
  std::string native = native_path_as_written(pattern);
  fs::path p(native);
  // No mask means every file. (Built rather than assigned: g++ 12 warns
  // falsely, -Wrestrict, on assigning a literal to the string here.)
  const std::string mask = p.has_filename() ? p.filename().string() : std::string(1, '*');
  fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    // A GBK name is matched and returned as it reads (GB18030).
    std::string name = disk_name_utf8(it->path().filename().string());
    if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) find_state.names.push_back(name);
  }
  // Directory order is arbitrary on Linux: give a stable, sorted order.
  std::sort(find_state.names.begin(), find_state.names.end());
  return file_find_next();
}

Text file_find_next() {
  if (find_state.next >= find_state.names.size()) return Text{};
  return Text::from_utf8(find_state.names[find_state.next++]);
}

void file_find_end() { find_state = {}; }

}  // namespace hall
