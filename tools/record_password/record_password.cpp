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

const char* const kNewSuffix = ".newkey";
const char* const kOldSuffix = ".oldkey";

fs::path with_suffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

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

void remove_all(const std::vector<fs::path>& files, const char* suffix) {
  std::error_code ec;
  for (const auto& f : files) fs::remove(with_suffix(f, suffix), ec);
}

// The copy gets the owner of the file it replaces, so that the staff who
// run the programs keep their access when root changes the password.
bool take_owner(const fs::path& from, const fs::path& to) {
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) return false;
  if (geteuid() != 0) return true;
  return ::chown(to.c_str(), st.st_uid, st.st_gid) == 0;
}

// Puts the originals back after a failed switch.
void restore(const std::vector<fs::path>& switched) {
  std::error_code ec;
  for (const auto& f : switched) fs::rename(with_suffix(f, kOldSuffix), f, ec);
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

  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& schema : record_schemas()) {
    fs::path f = fs::weakly_canonical(folder / "edb" / schema.file, ec);
    if (!fs::is_regular_file(f, ec)) problems.push_back("缺少记录文件 " + f.string());
    files.push_back(f);
  }
  for (const auto& f : files_in_use(files)) {
    problems.push_back(f.string() + " 正被运行中的程序打开: 请先退出 hallserver");
  }
  if (!change.ok()) return change;

  // Every copy first: a file that fails leaves all originals as they are.
  for (const auto& f : files) {
    if (!db_rekey_copy(f.string(), old_password, with_suffix(f, kNewSuffix).string(), new_password) ||
        !take_owner(f, with_suffix(f, kNewSuffix))) {
      problems.push_back(f.string() + " 用现在的密码打不开,或无法复制");
    }
  }
  if (!change.ok()) {
    remove_all(files, kNewSuffix);
    return change;
  }

  // Each file is replaced by a rename; the original stays linked beside it
  // until the settings file holds the new password.
  std::vector<fs::path> switched;
  for (const auto& f : files) {
    fs::create_hard_link(f, with_suffix(f, kOldSuffix), ec);
    if (!ec) fs::rename(with_suffix(f, kNewSuffix), f, ec);
    if (ec) {
      problems.push_back("无法替换 " + f.string() + ": " + ec.message());
      break;
    }
    switched.push_back(f);
  }
  if (change.ok() && !ini_write(Text::from_utf8(config.string()), "config"_gbk, "dbpass"_gbk, new_password)) {
    problems.push_back("无法写入 " + config.string());
  }
  if (!change.ok()) restore(switched);
  remove_all(files, kNewSuffix);
  remove_all(files, kOldSuffix);
  return change;
}

}  // namespace hall
