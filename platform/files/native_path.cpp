#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/files/files.h"
#include "platform/text/text_ops.h"

namespace fs = std::filesystem;

namespace hall {
namespace {

std::mutex& dir_mu() {
  static std::mutex m;
  return m;
}
Text& program_dir_override() {
  static Text t;
  return t;
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The entry of `folder` whose name equals `name` ignoring ASCII case, when
// exactly one does; otherwise `name` as written.
std::string any_case_entry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return name;
  std::string want = lower_ascii(name);
  std::string found;
  int hits = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (lower_ascii(entry) == want) {
      found = entry;
      ++hits;
    }
  }
  return hits == 1 ? found : name;
}

}  // namespace

Text program_dir() {
  {
    std::lock_guard<std::mutex> l(dir_mu());
    if (!program_dir_override().empty()) return program_dir_override();
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return Text::from_utf8(fs::current_path(ec).string());
  return text_from_native(exe.parent_path().string());
}

void set_program_dir(const Text& dir) {
  std::lock_guard<std::mutex> l(dir_mu());
  program_dir_override() = dir;
}

Text special_folder_temp() {
  std::error_code ec;
  fs::path p = fs::temp_directory_path(ec);
  std::string s = ec ? std::string("/tmp") : p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return text_from_native(s);
}

Text text_from_native(const std::string& native) { return Text::from_utf8(native); }

std::string native_path(const Text& path) {
  std::string utf8 = path.to_utf8();
  for (char& c : utf8)
    if (c == '\\') c = '/';
  // Collapse doubled separators that come from joining "dir\" + "\name".
  std::string clean;
  for (char c : utf8)
    if (!(c == '/' && !clean.empty() && clean.back() == '/')) clean += c;
  if (clean.empty()) return clean;

  fs::path in(clean);
  fs::path out = in.has_root_directory() ? fs::path("/") : fs::path();
  bool walking = true;  // stop looking up once a component is missing
  for (const fs::path& part : in.relative_path()) {
    std::string name = part.string();
    if (name.empty()) continue;
    if (walking && name != "." && name != "..") {
      fs::path folder = out.empty() ? fs::path(".") : out;
      name = any_case_entry(folder, name);
      std::error_code ec;
      if (!fs::exists(out / name, ec)) walking = false;
    }
    out /= name;
  }
  std::string s = out.string();
  if (clean.back() == '/' && (s.empty() || s.back() != '/')) s += '/';
  return s;
}

}  // namespace hall
