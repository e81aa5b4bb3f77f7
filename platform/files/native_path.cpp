#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/files/files.h"
#include "platform/files/folder_entries.h"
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

// What tells names apart on a Windows disk: the name read as
// disk_name_utf8 reads it, ASCII letters in any case.
std::string case_free(const std::string& entry) { return lower_ascii(disk_name_utf8(entry)); }

// The GBK spelling of a UTF-8 name (a name unzip left in the Windows
// encoding), when it differs from the name; empty otherwise.
std::string gbk_spelling(const std::string& name) {
  std::string gbk = utf8_to_gbk(name);
  return gbk != name && !is_valid_utf8(gbk) ? gbk : std::string();
}

// The entry of `folder` that the UTF-8 `name` stands for. In turn: the
// entry spelled so; the entry whose name is the GBK form of `name`; the one
// entry whose name equals `name` ignoring ASCII case (case_free).
// Otherwise `name` as written.
std::string any_case_entry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return name;
  std::string gbk = gbk_spelling(name);
  if (!gbk.empty() && fs::exists(folder / gbk, ec)) return gbk;
  std::string want = case_free(name);
  std::string found;
  int hits = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (case_free(entry) == want) {
      found = entry;
      ++hits;
    }
  }
  return hits == 1 ? found : name;
}

// The path on disk for a system path; the last name is looked up only when
// `look_up_last`, otherwise kept as written (in UTF-8).
std::string resolve(const Text& path, bool look_up_last) {
  std::string utf8 = path.to_utf8();
  for (char& c : utf8)
    if (c == '\\') c = '/';
  // Collapse doubled separators that come from joining "dir\" + "\name".
  std::string clean;
  for (char c : utf8)
    if (!(c == '/' && !clean.empty() && clean.back() == '/')) clean += c;
  if (clean.empty()) return clean;

  fs::path in(clean);
  fs::path rel = in.relative_path();
  size_t parts = 0;
  for (const fs::path& part : rel)
    if (!part.empty()) ++parts;
  fs::path out = in.has_root_directory() ? fs::path("/") : fs::path();
  bool walking = true;  // stop looking up once a component is missing
  size_t index = 0;
  for (const fs::path& part : rel) {
    std::string name = part.string();
    if (name.empty()) continue;
    bool last = ++index == parts;
    if (walking && name != "." && name != ".." && (look_up_last || !last)) {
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

}  // namespace

FolderEntries::FolderEntries(const std::string& native_folder) {
  std::error_code ec;
  for (fs::directory_iterator it(native_folder, ec), end; !ec && it != end; it.increment(ec))
    add(it->path().filename().string());
}

void FolderEntries::add(const std::string& entry) {
  names_.insert(entry);
  by_case_[case_free(entry)].insert(entry);
}

std::string FolderEntries::find(const std::string& name) const {
  if (names_.count(name) > 0) return name;
  std::string gbk = gbk_spelling(name);
  if (!gbk.empty() && names_.count(gbk) > 0) return gbk;
  auto it = by_case_.find(case_free(name));
  return it != by_case_.end() && it->second.size() == 1 ? *it->second.begin() : std::string();
}

std::string native_path_in(const std::string& native_folder, const Text& name) {
  fs::path folder(native_folder.empty() ? std::string(".") : native_folder);
  return (fs::path(native_folder) / any_case_entry(folder, name.to_utf8())).string();
}

Text program_dir() {
  {
    std::lock_guard<std::mutex> l(dir_mu());
    if (!program_dir_override().empty()) return program_dir_override();
  }
  // The program's own file does not move while it runs: looked up once.
  static const Text exe_dir = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return Text::from_utf8(fs::current_path(ec).string());
    return text_from_native(exe.parent_path().string());
  }();
  return exe_dir;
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

std::string disk_name_utf8(const std::string& name) {
  return is_valid_utf8(name) ? name : gbk_to_utf8(name);
}

Text shown_path(const Text& path) { return text_replace(path, "\\"_gbk, "/"_gbk); }

Text text_from_native(const std::string& native) {
  // Name by name: a folder and a file in it may be spelled differently.
  std::string utf8;
  size_t i = 0;
  while (true) {
    size_t slash = native.find('/', i);
    utf8 += disk_name_utf8(
        native.substr(i, slash == std::string::npos ? std::string::npos : slash - i));
    if (slash == std::string::npos) break;
    utf8 += '/';
    i = slash + 1;
  }
  return Text::from_utf8(utf8);
}

std::string native_path_as_written(const Text& path) { return resolve(path, false); }

bool is_bare_name(const Text& name) {
  const std::string& b = name.gbk();
  if (b.empty() || b == "." || b == "..") return false;
  for (size_t i = 0; i < b.size();) {
    size_t n = gbk_char_size(b, i);
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (n == 1 && (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':')) return false;
    i += n;
  }
  return true;
}

std::string native_path(const Text& path) { return resolve(path, true); }

}  // namespace hall
