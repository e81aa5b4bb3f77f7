#include "tools/record_password/record_password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/db/record_file.h"
#include "platform/ini/ini.h"
#include "tools/program_folder/record_schemas.h"
#include "tools/record_password/descriptors.h"
#include "tools/record_password/followed_links.h"
#include "tools/record_password/settings_file.h"
#include "tools/record_password/work_folder.h"

namespace hall {

namespace fs = std::filesystem;

namespace {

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

// One record file on its way to the new password. Each file it names is
// held open from the moment it is looked at, so that what a name holds
// later can be compared with it.
struct RecordCopy {
  std::string name;     // in edb/: "xs.edb"
  Fd original;          // edb/<name> as first looked at
  struct stat original_st {};
  Fd journal;           // edb/<name>-journal, when a crash left one
  Fd copy;              // <work>/<name>: the re-keyed copy
  bool original_linked = false;  // <work>/<name>.oldkey is the original
  bool journal_moved = false;    // <work>/<name>-journal.oldkey is its journal
  bool switched = false;         // edb/<name> is the copy

  std::string journal_name() const { return name + "-journal"; }
  std::string kept_name() const { return name + ".oldkey"; }
  std::string kept_journal_name() const { return journal_name() + ".oldkey"; }
};

// The copy gets the group and mode of the file it replaces, so that every
// login of the group keeps its access; root (who should not run this) also
// keeps the owner. Only read and write bits: a record file is never run.
bool keep_group_and_mode(const RecordCopy& r) {
  const struct stat& st = r.original_st;
  const uid_t owner = geteuid() == 0 ? st.st_uid : static_cast<uid_t>(-1);
  return ::fchown(r.copy.get(), owner, st.st_gid) == 0 && ::fchmod(r.copy.get(), st.st_mode & 0666) == 0;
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

namespace {

// One run of the change inside edb/, which every login of the group may
// write: each step names entries relative to the open edb/ or the run's own
// work folder, and checks afterwards that a name still holds the file the
// step meant. A name found holding something else stops the run.
class RecordSwitch {
 public:
  RecordSwitch(PasswordChange& change, const PasswordChangeStep& step) : change_(change), step_(step) {}

  bool open_edb(const fs::path& edb);
  bool look_at_files();
  bool make_work_folder();
  bool write_copies(const Text& old_password, const Text& new_password);
  bool switch_files();
  void put_back();
  void finish();

 private:
  std::string path(const std::string& name) const { return (edb_path_ / name).string(); }
  void problem(std::string what) { change_.problems.push_back(std::move(what)); }
  bool interference(std::string what) {
    change_.interfered = true;
    problem(std::move(what));
    return false;
  }
  bool work_in_place() {
    if (work_->in_place()) return true;
    return interference(path(work_->name()) + " (本次运行的临时文件夹) 被别人改了名, 原处换成了别的东西");
  }
  bool switch_one(RecordCopy& r);
  void step(std::string_view name) const {
    if (step_) step_(name);
  }

  PasswordChange& change_;
  const PasswordChangeStep& step_;
  fs::path edb_path_;
  Fd edb_;
  std::vector<RecordCopy> records_;
  std::unique_ptr<WorkFolder> work_;
};

bool RecordSwitch::open_edb(const fs::path& edb) {
  Place place = find_place(edb);
  edb_path_ = place.folder_path / place.name;
  if (!place.refused.empty()) {
    problem(place.refused);
    return false;
  }
  if (place.folder.valid())
    edb_ = Fd(::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!edb_.valid()) problem("无法打开文件夹 " + edb.string());
  return edb_.valid();
}

// A record file in edb/ is changed only if it is a file there with no
// other name: not a link, not a hard link to a file elsewhere.
bool RecordSwitch::look_at_files() {
  for (const auto& schema : record_schemas()) {
    RecordCopy r;
    r.name = schema.file;
    auto st = entry_at(edb_.get(), r.name);
    if (st && S_ISLNK(st->st_mode)) {
      problem(path(r.name) + " 是一个链接, 不是记录文件本身: 不会改它");
    } else if (!st || !S_ISREG(st->st_mode)) {
      problem("缺少记录文件 " + path(r.name));
    } else if (st->st_nlink != 1) {
      problem(path(r.name) + " 还有别的名字 (硬链接), 不是记录文件本身: 不会改它");
    } else if (r.original = open_regular_at(edb_.get(), r.name); !r.original.valid()) {
      problem("无法读取 " + path(r.name));
    } else if (auto open = stat_of(r.original.get()); !open || !same_inode(*open, *st) || open->st_nlink != 1) {
      interference(path(r.name) + " 在检查时被别人换掉了");
    } else {
      r.original_st = *open;
    }
    // A crash in a write leaves a journal, which the copy needs and the
    // new file must not find beside it.
    if (auto j = entry_at(edb_.get(), r.journal_name())) {
      if (!S_ISREG(j->st_mode) || j->st_nlink != 1) {
        problem(path(r.journal_name()) + " 不是普通文件: 不会改它");
      } else if (r.journal = open_regular_at(edb_.get(), r.journal_name()); !r.journal.valid()) {
        problem("无法读取 " + path(r.journal_name()));
      }
    }
    records_.push_back(std::move(r));
  }
  // Other processes show the files under the folder's own name, whatever
  // way the program folder's links took this run there.
  std::error_code ec;
  const fs::path known = fs::read_symlink(name_of_descriptor(edb_.get()), ec);
  std::vector<fs::path> files;
  for (const auto& r : records_) files.push_back(known / r.name);
  for (const auto& f : files_in_use(files))
    problem(path(f.filename().string()) + " 正被运行中的程序打开: 请先退出 hallserver");
  return change_.ok();
}

bool RecordSwitch::make_work_folder() {
  work_ = std::make_unique<WorkFolder>(edb_.get(), [this] { step("work folder named"); });
  if (work_->swapped()) return interference("刚建好的临时文件夹 " + path(work_->name()) + " 被别人换掉了");
  if (!work_->made()) problem("无法在 " + edb_path_.string() + " 中建立临时文件夹");
  return work_->made();
}

// Every copy first, written and re-keyed in the work folder (where no
// other login can reach it): a file that fails leaves all originals as
// they are.
bool RecordSwitch::write_copies(const Text& old_password, const Text& new_password) {
  for (auto& r : records_) {
    const int work = work_->fd();
    r.copy = Fd(::openat(work, r.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    bool copied = r.copy.valid() && copy_contents(r.original.get(), r.copy.get(), r.original_st.st_size);
    if (copied && r.journal.valid()) {
      Fd journal(::openat(work, r.journal_name().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      auto st = stat_of(r.journal.get());
      copied = journal.valid() && st && copy_contents(r.journal.get(), journal.get(), st->st_size);
    }
    if (!copied || !db_rekey(work_->reach(r.name), old_password, new_password) ||
        !still_there(work, r.name, r.copy.get())) {
      problem(path(r.name) + " 用现在的密码打不开,或无法复制");
      continue;  // the others are tried too, so that all that fail are told
    }
    step("copy written");
    if (!work_in_place()) return false;
    if (!keep_group_and_mode(r)) {
      problem(path(r.name) + " 的组和权限无法保留");
      return false;
    }
  }
  return change_.ok();
}

// Each file is replaced by a rename; the original keeps a second name in
// the work folder until the settings file holds the new password.
bool RecordSwitch::switch_files() {
  step("copies ready");
  for (auto& r : records_) {
    if (!work_in_place() || !switch_one(r)) return false;
  }
  return true;
}

bool RecordSwitch::switch_one(RecordCopy& r) {
  const int edb = edb_.get();
  const int work = work_->fd();
  auto failed = [&](const std::string& name) {
    problem("无法替换 " + path(name) + ": " + std::strerror(errno));
    return false;
  };
  if (r.journal.valid()) {
    if (::renameat(edb, r.journal_name().c_str(), work, r.kept_journal_name().c_str()) != 0)
      return failed(r.journal_name());
    r.journal_moved = true;
    if (!still_there(work, r.kept_journal_name(), r.journal.get()))
      return interference(path(r.journal_name()) + " 在复制之后被别人换掉了");
  }
  // The second name is given to the very file that was copied.
  if (::linkat(AT_FDCWD, name_of_descriptor(r.original.get()).c_str(), work, r.kept_name().c_str(),
               AT_SYMLINK_FOLLOW) != 0)
    return failed(r.name);
  r.original_linked = true;
  if (!still_there(edb, r.name, r.original.get()))
    return interference(path(r.name) + " 在复制之后被别人换掉了");
  if (::renameat(work, r.name.c_str(), edb, r.name.c_str()) != 0) return failed(r.name);
  r.switched = true;
  if (!still_there(edb, r.name, r.copy.get()))
    return interference(path(r.name) + " 刚换上新的文件就被别人换掉了");
  return true;
}

// After a failed switch: each original back under its name in edb/ (over
// whatever is there now), and each journal beside it.
void RecordSwitch::put_back() {
  const int edb = edb_.get();
  const int work = work_ ? work_->fd() : -1;
  for (auto& r : records_) {
    if (r.switched && ::renameat(work, r.kept_name().c_str(), edb, r.name.c_str()) != 0) {
      problem("无法复原 " + path(r.name) + ": 原来的文件留在 " + path(work_->current_name()) + "/" + r.kept_name());
      work_->keep();
    }
    if (r.journal_moved && ::renameat(work, r.kept_journal_name().c_str(), edb, r.journal_name().c_str()) != 0) {
      problem("无法复原 " + path(r.journal_name()) + ": 它留在 " + path(work_->current_name()) + "/" +
              r.kept_journal_name());
      work_->keep();
    }
    r.switched = r.journal_moved = false;
  }
}

// The work folder goes, with the originals' second names in it, wherever
// another login may have moved it inside edb/.
void RecordSwitch::finish() {
  if (!work_ || !work_->made()) return;
  if (std::string left = work_->remove(); !left.empty()) problem(left);
}

}  // namespace

PasswordChange change_record_password(const fs::path& folder, const Text& new_password,
                                      const PasswordChangeStep& between_steps) {
  PasswordChange change;
  auto& problems = change.problems;
  if (!descriptors_have_names()) {
    problems.push_back("需要 /proc (本程序经 /proc/self/fd 使用打开的文件, 并在 /proc 里看有没有程序正用着记录文件), "
                       "但这里看不到 /proc");
    return change;
  }
  const fs::path config = folder / "config.ini";
  SettingsFile settings(config);
  if (!settings.problem().empty()) {
    problems.push_back(settings.problem());
    return change;
  }
  // Read as hallserver reads it.
  const Text old_password = ini_read_in(settings.content(), "config"_gbk, "dbpass"_gbk);
  if (old_password.empty()) {
    problems.push_back(config.string() + " 中没有 [config] dbpass");
    return change;
  }
  if (std::string fault = record_password_fault(new_password); !fault.empty()) {
    problems.push_back(fault);
  } else if (new_password == old_password) {
    problems.push_back("新密码与现在的密码相同");
  }

  // edb/ itself may be a link (the packages link it to the café's place):
  // followed once, to open the folder; from then on only its descriptor.
  RecordSwitch run(change, between_steps);
  if (!run.open_edb(folder / "edb") || !run.look_at_files() || !change.ok()) return change;
  if (run.make_work_folder() && run.write_copies(old_password, new_password)) {
    if (run.switch_files()) {
      if (between_steps) between_steps("files switched");
      bool swapped = false;
      std::string fault = settings.replace(
          ini_write_in(settings.content(), "config"_gbk, {{"dbpass"_gbk, new_password}}), &swapped);
      if (!fault.empty()) problems.push_back(fault);
      change.interfered = change.interfered || swapped;
    }
    if (!change.ok()) run.put_back();
  }
  run.finish();
  return change;
}

}  // namespace hall
