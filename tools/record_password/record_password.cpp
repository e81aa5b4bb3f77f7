#include "tools/record_password/record_password.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/db/record_file.h"
#include "platform/ini/ini.h"
#include "tools/program_folder/record_schemas.h"
#include "tools/program_folder/template_setting.h"

namespace hall {

namespace fs = std::filesystem;

namespace {

// The copies and the originals' second names live in a folder of this
// run's own inside edb/: the group may write edb/, so a name there could
// be a link planted by another login.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& edb) {
    std::string tmpl = (edb / ".change_dbpass-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~WorkFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  bool made() const { return !path_.empty(); }
  fs::path copy(const fs::path& f) const { return path_ / (f.filename().string() + ".newkey"); }
  fs::path original(const fs::path& f) const { return path_ / (f.filename().string() + ".oldkey"); }

 private:
  fs::path path_;
};

// The files of `files` that some process holds open (a running hallserver),
// as far as /proc lets this user see.
std::vector<fs::path> files_in_use(const std::vector<fs::path>& files) {
  std::vector<fs::path> used;
  std::error_code ec;
  for (fs::directory_iterator proc("/proc", ec), end; !ec && proc != end; proc.increment(ec)) {
    std::string pid = proc->path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid()))
      continue;
    std::error_code ec2;
    for (fs::directory_iterator fd(proc->path() / "fd", ec2); !ec2 && fd != end; fd.increment(ec2)) {
      std::error_code ec3;
      fs::path target = fs::read_symlink(fd->path(), ec3);
      for (const auto& f : files) {
        if (!ec3 && target == f && std::find(used.begin(), used.end(), f) == used.end())
          used.push_back(f);
      }
    }
  }
  return used;
}

// The copy gets the group and mode of the file it replaces, so that every
// login of the group keeps its access; root (who should not run this) also
// keeps the owner.
bool keep_group_and_mode(const fs::path& from, const fs::path& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return false;
  const uid_t owner = geteuid() == 0 ? st.st_uid : static_cast<uid_t>(-1);
  return ::chown(to.c_str(), owner, st.st_gid) == 0 && ::chmod(to.c_str(), st.st_mode & 07777) == 0;
}

// Puts the originals back after a failed switch.
void restore(const WorkFolder& work, const std::vector<fs::path>& switched) {
  std::error_code ec;
  for (const auto& f : switched) fs::rename(work.original(f), f, ec);
}

}  // namespace

std::string record_password_fault(const Text& password) {
  if (password.empty()) return "没有输入密码";
  for (char c : password.gbk())
    if (c <= ' ' || c > '~') return "密码只能用英文字母、数字和符号,不能有空格或汉字";
  if (password.gbk().size() < kShortestRecordPassword)
    return "密码太短: 至少要" + std::to_string(kShortestRecordPassword) + "个字符";
  return {};
}

PasswordChange change_record_password(const fs::path& folder, const Text& new_password) {
  PasswordChange change;
  auto& problems = change.problems;
  const fs::path config = folder / "config.ini";
  auto old_value = read_ini_value(config, "config", "dbpass");
  if (!old_value) {
    problems.push_back(config.string() + " 中没有 [config] dbpass");
    return change;
  }
  const Text old_password = Text::from_gbk(*old_value);
  if (std::string fault = record_password_fault(new_password); !fault.empty()) {
    problems.push_back(fault);
  } else if (new_password == old_password) {
    problems.push_back("新密码与现在的密码相同");
  }

  // edb/ itself may be a link (the packages link it to the café's place);
  // a record file in it is changed only if it is a file there, not a link.
  std::vector<fs::path> files;
  std::error_code ec;
  const fs::path edb = fs::weakly_canonical(folder / "edb", ec);
  for (const auto& schema : record_schemas()) {
    fs::path f = edb / schema.file;
    fs::file_status st = fs::symlink_status(f, ec);
    if (fs::is_symlink(st)) {
      problems.push_back(f.string() + " 是一个链接, 不是记录文件本身: 不会改它");
    } else if (!fs::is_regular_file(st)) {
      problems.push_back("缺少记录文件 " + f.string());
    }
    files.push_back(f);
  }
  for (const auto& f : files_in_use(files)) {
    problems.push_back(f.string() + " 正被运行中的程序打开: 请先退出 hallserver");
  }
  if (!change.ok()) return change;
  const WorkFolder work(edb);
  if (!work.made()) {
    problems.push_back("无法在 " + edb.string() + " 中建立临时文件夹");
    return change;
  }

  // Every copy first: a file that fails leaves all originals as they are.
  for (const auto& f : files) {
    if (!db_rekey_copy(f.string(), old_password, work.copy(f).string(), new_password)) {
      problems.push_back(f.string() + " 用现在的密码打不开,或无法复制");
    } else if (!keep_group_and_mode(f, work.copy(f))) {
      problems.push_back(f.string() + " 的组和权限无法保留");
    }
  }
  if (!change.ok()) return change;

  // Each file is replaced by a rename; the original keeps a second name
  // until the settings file holds the new password.
  std::vector<fs::path> switched;
  for (const auto& f : files) {
    fs::create_hard_link(f, work.original(f), ec);
    if (!ec) fs::rename(work.copy(f), f, ec);
    if (ec) {
      problems.push_back("无法替换 " + f.string() + ": " + ec.message());
      break;
    }
    switched.push_back(f);
  }
  if (change.ok() && !ini_write(Text::from_utf8(config.string()), "config"_gbk, "dbpass"_gbk, new_password)) {
    problems.push_back("无法写入 " + config.string());
  }
  if (!change.ok()) restore(work, switched);
  return change;
}

}  // namespace hall
