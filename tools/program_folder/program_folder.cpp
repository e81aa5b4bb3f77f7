#include "tools/program_folder/program_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/db/record_file.h"
#include "tools/cafe_copy/safe_open.h"
#include "tools/program_folder/record_schemas.h"
#include "tools/program_folder/template_setting.h"

namespace hall {

namespace fs = std::filesystem;

namespace {

// What of assets/ ships, each into the folder of the same name.
const std::vector<std::string> kShippedAssetFolders = {"skin", "sound", "icons", "images"};

std::string read_bytes(const fs::path& p, bool* ok) {
  std::ifstream in(p, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool same_content(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (!fs::is_regular_file(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec) || ec) {
    return false;
  }
  bool ok_a = false, ok_b = false;
  return read_bytes(a, &ok_a) == read_bytes(b, &ok_b) && ok_a && ok_b;
}

// Copies `from` over `to` through a temp file and a rename, so that a reader
// (or a running program being replaced) never sees half a file.
bool replace_file(const fs::path& from, const fs::path& to, fs::perms mode, std::string* why) {
  std::error_code ec;
  fs::path tmp = to;
  tmp += ".assembling";
  fs::remove(tmp, ec);
  if (!fs::copy_file(from, tmp, ec) || ec) {
    *why = "cannot copy " + from.string() + ": " + ec.message();
    return false;
  }
  fs::permissions(tmp, mode, ec);
  fs::rename(tmp, to, ec);
  if (ec) {
    fs::remove(tmp);
    *why = "cannot replace " + to.string() + ": " + ec.message();
    return false;
  }
  return true;
}

void warn_once(AssemblyReport& report, const std::string& warning) {
  if (std::find(report.warnings.begin(), report.warnings.end(), warning) == report.warnings.end())
    report.warnings.push_back(warning);
}

// Only root can have made a link that root owns: an administrator's, who
// put the café's entry elsewhere (another disk).
bool roots_link(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid == 0;
}

// A link on the way to the café's own file or folder is not followed,
// whichever component it is, unless root made it: whoever may write the
// folder could have pointed it anywhere. A component that is not a folder
// stops the way too.
bool blocked(const fs::path& dest, const fs::path& rel, AssemblyReport& report) {
  fs::path at = dest;
  for (auto part = rel.begin(); part != rel.end(); ++part) {
    at /= *part;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (fs::is_symlink(st) && roots_link(at)) continue;
    if (fs::is_symlink(st)) {
      warn_once(report, at.string() + " is a link, not the café's own: left as it is");
      return true;
    }
    if (st.type() == fs::file_type::not_found) return false;
    if (std::next(part) != rel.end() && !fs::is_directory(st)) {
      warn_once(report, at.string() + " is not a folder: left as it is");
      return true;
    }
  }
  return false;
}

// Only a regular file is read or kept as the café's file: a fifo or a
// device in its place would hold whoever opens it.
bool not_regular(const fs::path& p, AssemblyReport& report) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  if (st.type() == fs::file_type::not_found || fs::is_regular_file(st)) return false;
  warn_once(report, p.string() + " is not a regular file: left as it is");
  return true;
}

// Something is there, even a link that leads nowhere.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Copies only when `to` is missing; an existing file is the café's, even
// one made meanwhile. The mode is set on the new file's descriptor.
void copy_if_missing(const fs::path& from, const fs::path& dest, const fs::path& rel, fs::perms mode,
                     AssemblyReport& report) {
  std::error_code ec;
  const fs::path to = dest / rel;
  if (blocked(dest, rel, report) || not_regular(to, report) || present(to)) return;
  bool read = false;
  const std::string bytes = fs::is_regular_file(from, ec) ? read_bytes(from, &read) : std::string();
  if (!read) {
    report.errors.push_back("missing template " + from.string());
    return;
  }
  int folder = open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || (!make_new_file_at(folder, to.filename().string(), bytes, static_cast<mode_t>(mode)) && errno != EEXIST))
    report.errors.push_back("cannot create " + to.string() + ": " + std::strerror(errno));
  if (folder >= 0) close(folder);
}

const std::vector<std::string>& cafe_subfolders() {
  static const std::vector<std::string> folders = {"edb", "歌曲", "上传歌曲", "pic", "sound/定时播音"};
  return folders;
}

void make_folders(const fs::path& dest, const std::vector<std::string>& subfolders, AssemblyReport& report) {
  for (const auto& sub : subfolders) {
    std::error_code ec;
    if (blocked(dest, fs::path(sub), report)) continue;
    fs::create_directories(dest / fs::path(sub), ec);
    if (ec) report.errors.push_back("cannot make " + (dest / fs::path(sub)).string());
  }
}

void make_record_files(const fs::path& dest, AssemblyReport& report) {
  std::optional<std::string> password;
  if (!blocked(dest, "config.ini", report) && !not_regular(dest / "config.ini", report))
    password = read_ini_value(dest / "config.ini", "config", "dbpass");
  const Text pass = Text::from_gbk(password.value_or(""));
  if (blocked(dest, "edb", report)) return;
  for (const auto& schema : record_schemas()) {
    fs::path path = dest / "edb" / schema.file;
    if (blocked(dest, fs::path("edb") / schema.file, report) || not_regular(path, report)) continue;
    if (present(path)) {
      // Without a readable config.ini there is no password to try it with.
      if (password && !db_open(path.string(), pass).is_open()) {
        report.warnings.push_back(path.string() +
                                  " is kept but cannot be opened with [config] dbpass");
      }
      continue;
    }
    if (pass.empty()) {
      report.errors.push_back("no [config] dbpass in config.ini: cannot create " + path.string());
    } else if (!db_create(path.string(), schema.fields, pass)) {
      report.errors.push_back("cannot create " + path.string());
    }
  }
}

void make_empty_data_files(const fs::path& dest, AssemblyReport& report) {
  if (blocked(dest, "edb", report)) return;
  for (const char* name : {"edb.dat", "data.dat"}) {
    fs::path path = dest / "edb" / name;
    if (blocked(dest, fs::path("edb") / name, report) || not_regular(path, report) || present(path)) continue;
    std::ofstream out(path, std::ios::binary);
    if (!out) report.errors.push_back("cannot create " + path.string());
  }
}

void make_settings_and_records(const fs::path& source_root, const fs::path& dest, AssemblyReport& report) {
  // config.ini holds the database password: readable by its owner only.
  copy_if_missing(source_root / "assets" / "config.ini", dest, "config.ini", fs::perms(0600), report);
  copy_if_missing(source_root / "assets" / "client.ini", dest, "client.ini", fs::perms(0644), report);
  make_record_files(dest, report);
  make_empty_data_files(dest, report);
}

void refresh_assets(const fs::path& source_root, const fs::path& dest, AssemblyReport& report) {
  for (const auto& folder : kShippedAssetFolders) {
    fs::path from_root = source_root / "assets" / folder;
    std::error_code ec;
    if (!fs::is_directory(from_root, ec)) continue;  // not made yet
    for (auto it = fs::recursive_directory_iterator(from_root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      fs::path to = dest / folder / fs::relative(it->path(), from_root);
      std::string why;
      if (it->is_directory()) {
        fs::create_directories(to, ec);
      } else if (it->is_regular_file() && !same_content(it->path(), to) &&
                 !replace_file(it->path(), to, fs::perms(0644), &why)) {
        report.errors.push_back(why);
      }
    }
    if (ec) report.errors.push_back("cannot read " + from_root.string() + ": " + ec.message());
  }
}

// The built program of that name: the shallowest executable file of the
// build tree, outside the folder being assembled and CMake's own folders.
fs::path find_program(const fs::path& build_dir, const fs::path& dest, const std::string& name) {
  fs::path best;
  std::error_code ec;
  fs::path dest_abs = fs::weakly_canonical(dest, ec);
  auto opts = fs::directory_options::skip_permission_denied;
  for (auto it = fs::recursive_directory_iterator(build_dir, opts, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    if (it->is_directory()) {
      std::string dir = p.filename().string();
      std::error_code ec2;
      if (dir == "CMakeFiles" || dir == "Testing" || dir.ends_with("_autogen") ||
          fs::weakly_canonical(p, ec2) == dest_abs) {
        it.disable_recursion_pending();
      }
      continue;
    }
    if (p.filename() != name || !it->is_regular_file()) continue;
    if ((it->status().permissions() & fs::perms::owner_exec) == fs::perms::none) continue;
    auto depth = [](const fs::path& x) { return std::distance(x.begin(), x.end()); };
    if (best.empty() || depth(p) < depth(best) || (depth(p) == depth(best) && p < best)) best = p;
  }
  return best;
}

void refresh_programs(const fs::path& build_dir, const fs::path& dest, AssemblyReport& report) {
  for (const auto& name : program_names()) {
    fs::path built = find_program(build_dir, dest, name);
    if (built.empty()) continue;  // not built (yet)
    std::string why;
    if (!same_content(built, dest / name) &&
        !replace_file(built, dest / name, fs::perms(0755), &why)) {
      report.errors.push_back(why);
    }
  }
}

}  // namespace

const std::vector<std::string>& program_names() {
  static const std::vector<std::string> names = {"hallserver", "songdesk", "shopmenu", "callbell",
                                                 "clientsetup"};
  return names;
}

const std::vector<std::string>& program_subfolders() {
  static const std::vector<std::string> folders = {
      "edb", "歌曲", "上传歌曲", "pic", "skin", "icons", "images", "sound/真人语音", "sound/定时播音"};
  return folders;
}

AssemblyReport assemble_cafe_files(const fs::path& source_root, const fs::path& dest) {
  AssemblyReport report;
  make_folders(dest, cafe_subfolders(), report);
  make_settings_and_records(source_root, dest, report);
  const fs::path announcements = fs::path("sound") / "定时播音";
  std::error_code ec;
  if (blocked(dest, announcements, report)) return report;
  for (auto it = fs::directory_iterator(source_root / "assets" / announcements, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file())
      copy_if_missing(it->path(), dest, announcements / it->path().filename(), fs::perms(0644), report);
  }
  return report;
}

AssemblyReport assemble_program_folder(const fs::path& source_root, const fs::path& build_dir,
                                       const fs::path& dest) {
  AssemblyReport report;
  std::error_code ec;
  fs::create_directories(dest, ec);
  if (!fs::is_directory(dest, ec)) {
    report.errors.push_back("cannot make " + dest.string());
    return report;
  }
  make_folders(dest, program_subfolders(), report);
  make_settings_and_records(source_root, dest, report);
  refresh_assets(source_root, dest, report);
  if (!build_dir.empty()) refresh_programs(build_dir, dest, report);
  return report;
}

}  // namespace hall
