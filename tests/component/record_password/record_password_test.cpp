// Changing the record-file password of a program folder: the records
// survive and open with the new password only; when anything is in the way,
// nothing changes at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "platform/db/record_file.h"
#include "platform/db/sqlcipher.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_dir.h"
#include "tools/program_folder/record_schemas.h"
#include "tools/program_folder/template_setting.h"
#include "tools/record_password/record_password.h"

namespace hall::testing {
namespace {

namespace fs = std::filesystem;

class RecordPassword : public ::testing::Test {
 public:
  void SetUp() override { fill(); }
  // A new program folder, for the next case of a table.
  void fresh() {
    dir_ = std::make_unique<TempDir>();
    cafe_ = dir_->path();
    fill();
  }
  void fill() {
    make_program_folder(dir_->path());
    // A sale and a blacklisted PC: records in two of the seven files.
    for (const char* file : {"xs.edb", "sg.edb"}) {
      RecordFile f = db_open(edb(file), shipped_db_password());
      ASSERT_TRUE(f.is_open()) << file;
      std::vector<Text> values(f.fields().size(), "记录"_gbk);
      ASSERT_TRUE(db_append(f, values));
      ASSERT_TRUE(db_append(f, values));
    }
  }
  std::string edb(const std::string& name) const { return (cafe_ / "edb" / name).string(); }
  Text dbpass() const { return Text::from_gbk(read_ini_value(cafe_ / "config.ini", "config", "dbpass").value_or("")); }
  // Moves the café's folder (config.ini and edb/) to `to`, which the test removes.
  void move_cafe(const fs::path& to) {
    fs::rename(cafe_, to);
    cafe_ = to;
  }
  // Every record file opens with `password`; returns the records of xs.edb.
  int64_t records_opening_with(const Text& password) const {
    int64_t sales = -1;
    for (const auto& schema : record_schemas()) {
      RecordFile f = db_open(edb(schema.file), password);
      EXPECT_TRUE(f.is_open()) << schema.file;
      if (std::string(schema.file) == "xs.edb") {
        sales = db_record_count(f);
        EXPECT_EQ(db_read_field(f, f.fields().front()), "记录"_gbk);
      }
    }
    return sales;
  }
  bool only_record_files_in_edb() const {
    for (const auto& e : fs::directory_iterator(cafe_ / "edb")) {
      std::string name = e.path().filename().string();
      if (!name.ends_with(".edb") && !name.ends_with(".dat")) return false;
    }
    return true;
  }

  std::unique_ptr<TempDir> dir_ = std::make_unique<TempDir>();
  fs::path cafe_ = dir_->path();  // where config.ini and edb/ are
};

TEST_F(RecordPassword, RecordsSurviveAndOpenWithTheNewPasswordOnly) {
  const Text old_password = shipped_db_password();
  PasswordChange change = change_record_password(dir_->path(), "Cafe-2026!"_gbk);
  ASSERT_TRUE(change.ok()) << change.problems.front();

  EXPECT_EQ(dbpass(), "Cafe-2026!"_gbk);
  EXPECT_EQ(records_opening_with("Cafe-2026!"_gbk), 2);
  EXPECT_FALSE(db_open(edb("sg.edb"), old_password).is_open());
  EXPECT_EQ(fs::status(edb("xs.edb")).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_TRUE(only_record_files_in_edb());
}

TEST_F(RecordPassword, RefusesAndChangesNothingWhenAnythingIsInTheWay) {
  struct Case {
    const char* name;
    Text password;
    std::function<void(RecordPassword&)> spoil;
  };
  const Case cases[] = {
      {"empty password", ""_gbk, nullptr},
      {"space in password", "two words"_gbk, nullptr},
      {"non-ASCII password", "密码"_gbk, nullptr},
      {"shorter than the shipped one", "x1!y2"_gbk, nullptr},
      {"the current password", shipped_db_password(), nullptr},
      {"a record file missing", "new-pass"_gbk, [](RecordPassword& t) { fs::remove(t.edb("ouot.edb")); }},
      {"a record file not opening", "new-pass"_gbk,
       [](RecordPassword& t) { write_file(t.edb("sp.edb"), std::string(4096, 'x')); }},
      {"a record file with a second name elsewhere", "new-pass"_gbk,
       [](RecordPassword& t) { fs::create_hard_link(t.edb("sp.edb"), t.dir_->path() / "sp-elsewhere.edb"); }},
      {"config.ini with a second name elsewhere", "new-pass"_gbk,
       [](RecordPassword& t) { fs::create_hard_link(t.dir_->path() / "config.ini", t.dir_->path() / "other.ini"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    if (c.spoil) c.spoil(*this);
    const Text before = dbpass();
    PasswordChange change = change_record_password(dir_->path(), c.password);
    EXPECT_FALSE(change.ok());
    EXPECT_EQ(dbpass(), before);
    RecordFile sales = db_open(edb("xs.edb"), before);
    EXPECT_EQ(db_record_count(sales), 2);
    EXPECT_TRUE(db_open(edb("sg.edb"), before).is_open());
    EXPECT_TRUE(only_record_files_in_edb());
  }
}

// An entry that will not do is told plainly, in the system's language.
TEST(RecordPasswordEntry, SaysWhatIsWrongWithAnEntry) {
  const std::pair<Text, std::string> entries[] = {
      {""_gbk, "没有输入密码"},
      {"ab"_gbk, "密码太短: 至少要6个字符"},
      {"x1!y2"_gbk, "密码太短: 至少要6个字符"},
      {"two words"_gbk, "密码只能用英文字母、数字和符号,不能有空格或汉字"},
      {"网吧密码1234"_gbk, "密码只能用英文字母、数字和符号,不能有空格或汉字"},
      {"abc\tdef"_gbk, "密码只能用英文字母、数字和符号,不能有空格或汉字"},
      {"cafe26"_gbk, ""},
      {"Cafe-2026!"_gbk, ""},
  };
  for (const auto& [entry, fault] : entries) EXPECT_EQ(record_password_fault(entry), fault) << entry.to_utf8();
  EXPECT_EQ(record_password_fault(shipped_db_password()), "") << "the shipped password is long enough";
}

TEST_F(RecordPassword, RefusesWhileAnotherProgramHoldsARecordFile) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {  // a stand-in for a running hallserver
    int fd = open(edb("Music.edb").c_str(), O_RDONLY);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(fd);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  // Named by a path of the person's own making: the file is still known.
  PasswordChange change = change_record_password(dir_->path() / "edb" / "..", "new-pass"_gbk);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_FALSE(change.ok());
  // The child also inherited this process's own open record files: only
  // Music.edb is sure to be among those named.
  EXPECT_TRUE(std::any_of(change.problems.begin(), change.problems.end(),
                          [](const std::string& p) { return p.find("Music.edb") != std::string::npos; }))
      << change.problems.front();
  EXPECT_EQ(dbpass(), shipped_db_password());
  EXPECT_EQ(records_opening_with(shipped_db_password()), 2);
}

// Another staff login moved a record file away and left a link to it:
// the change is refused, says so, and writes nothing through the link.
TEST_F(RecordPassword, RefusesARecordFileThatIsALink) {
  TempDir elsewhere;
  const fs::path moved = elsewhere.path() / "sg.edb";
  fs::rename(edb("sg.edb"), moved);
  fs::create_symlink(moved, edb("sg.edb"));
  fs::permissions(moved, fs::perms(0640));

  PasswordChange change = change_record_password(dir_->path(), "new-pass"_gbk);
  ASSERT_FALSE(change.ok());
  EXPECT_TRUE(std::any_of(change.problems.begin(), change.problems.end(), [](const std::string& p) {
    return p.find("sg.edb") != std::string::npos && p.find("链接") != std::string::npos;
  })) << change.problems.front();
  EXPECT_EQ(dbpass(), shipped_db_password());
  EXPECT_TRUE(db_open(moved.string(), shipped_db_password()).is_open());
  EXPECT_EQ(fs::status(moved).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(edb("sg.edb"))));
}

// The packages' program folder is root's and links edb/ and config.ini
// into the café's folder, which the group may write: those links are
// followed. A link the group could have made (in the café's folder) is not.
TEST_F(RecordPassword, FollowsTheProgramFoldersLinksButNoneTheGroupCouldMake) {
  TempDir program;
  fs::permissions(program.path(), fs::perms(0755));
  fs::permissions(dir_->path(), fs::perms(02775));
  for (const char* entry : {"edb", "config.ini"}) fs::create_symlink(dir_->path() / entry, program.path() / entry);
  PasswordChange change = change_record_password(program.path(), "Cafe-2026!"_gbk);
  ASSERT_TRUE(change.ok()) << change.problems.front();
  EXPECT_EQ(records_opening_with("Cafe-2026!"_gbk), 2);

  fs::rename(dir_->path() / "edb", dir_->path() / "edb.elsewhere");
  fs::create_symlink(dir_->path() / "edb.elsewhere", dir_->path() / "edb");
  change = change_record_password(program.path(), "Cafe-2027!"_gbk);
  ASSERT_FALSE(change.ok());
  EXPECT_NE(change.problems.front().find("在别人也能写的文件夹里"), std::string::npos) << change.problems.front();
  EXPECT_EQ(dbpass(), "Cafe-2026!"_gbk);
}

// Runs the change in a child process, which first calls `become` (to take
// another login's identity, or to lose /proc); the problems come back
// through a pipe.
PasswordChange change_in_child(const std::function<bool()>& become, const fs::path& folder, const Text& password) {
  int out[2];
  if (pipe(out) != 0) return PasswordChange{.problems = {"pipe failed"}};
  pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    std::string told = "the child could not take its place\n";
    if (become()) {
      PasswordChange change = change_record_password(folder, password);
      told.clear();
      for (const auto& p : change.problems) told += p + "\n";
    }
    (void)!write(out[1], told.data(), told.size());
    _exit(0);
  }
  close(out[1]);
  std::string told;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  waitpid(child, nullptr, 0);
  PasswordChange change;
  for (size_t at = 0, end; (end = told.find('\n', at)) != std::string::npos; at = end + 1)
    change.problems.push_back(told.substr(at, end - at));
  return change;
}

constexpr uid_t kHallUser = 4141;    // the system user the packages' steps run as
constexpr uid_t kStaff = 4242;       // a staff login of the group
constexpr uid_t kOtherStaff = 4244;  // another one
constexpr uid_t kNobody = 65534;     // a login outside the group
constexpr gid_t kGroup = 4343;

bool become_staff() { return setgroups(1, &kGroup) == 0 && setgid(kGroup) == 0 && setuid(kStaff) == 0; }

fs::path folder_of(const fs::path& path, uid_t owner, mode_t mode) {
  fs::create_directories(path);
  EXPECT_EQ(chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
  return path;
}

// A link is followed only where no other login can change where it leads:
// in a folder of root's or of the login running the tool that no one else
// may write, through folders of root's or that login's, and so for each
// link on the way. Elsewhere the change is refused, naming the link.
TEST_F(RecordPassword, FollowsALinkOnlyWhereRootOrTheRunnerHoldsTheWay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make folders of other logins";
  struct Layout {
    fs::path named;    // the folder named on the command line
    fs::path refused;  // the link refused; empty when the change is made
  };
  struct Case {
    const char* name;
    uid_t runner;
    std::function<Layout(RecordPassword&, const fs::path& scratch)> lay;
  };
  // A program folder of `owner` (0755) whose edb and config.ini lead to
  // `to`/edb and `to`/config.ini.
  const auto program_folder = [](const fs::path& at, uid_t owner, const fs::path& to) {
    folder_of(at, owner, 0755);
    for (const char* entry : {"edb", "config.ini"}) fs::create_symlink(to / entry, at / entry);
    return at;
  };
  const Case cases[] = {
      {"the packages' program folder, root's, linking into the café's folder", 0,
       [&](RecordPassword& t, const fs::path& s) { return Layout{program_folder(s / "opt", 0, t.cafe_), {}}; }},
      {"the packages' program folder, run by a staff login", kStaff,
       [&](RecordPassword& t, const fs::path& s) { return Layout{program_folder(s / "opt", 0, t.cafe_), {}}; }},
      {"a staff login's own program folder, linking relatively", kStaff,
       [&](RecordPassword& t, const fs::path& s) {
         t.move_cafe(s / "cafe");
         return Layout{program_folder(s / "build", kStaff, "../cafe"), {}};
       }},
      {"a link on the way, in a folder of root's", 0,
       [&](RecordPassword& t, const fs::path& s) {
         fs::create_symlink(t.cafe_, folder_of(s / "srv", 0, 0755) / "data");
         return Layout{program_folder(s / "opt", 0, s / "srv/data"), {}};
       }},
      {"the named folder reached through a link of another login's", 0,
       [&](RecordPassword& t, const fs::path& s) {
         fs::create_symlink(program_folder(s / "opt", 0, t.cafe_), folder_of(s / "nobody", kNobody, 0755) / "hall");
         return Layout{s / "nobody/hall", {}};
       }},
      {"a program folder of another login", 0,
       [&](RecordPassword& t, const fs::path& s) {
         fs::path at = program_folder(s / "opt", kNobody, t.cafe_);
         return Layout{at, at / "config.ini"};
       }},
      {"a program folder of another staff login", kStaff,
       [&](RecordPassword& t, const fs::path& s) {
         fs::path at = program_folder(s / "opt", kOtherStaff, t.cafe_);
         return Layout{at, at / "config.ini"};
       }},
      {"the café's folder inside a folder of another login", 0,
       [&](RecordPassword& t, const fs::path& s) {
         t.move_cafe(folder_of(s / "nobody", kNobody, 0755) / "cafe");
         fs::path at = program_folder(s / "opt", 0, t.cafe_);
         return Layout{at, at / "config.ini"};
       }},
      {"a link on the way, in a folder others may write", 0,
       [&](RecordPassword& t, const fs::path& s) {
         fs::create_symlink(t.cafe_, folder_of(s / "open", 0, 0777) / "data");
         return Layout{program_folder(s / "opt", 0, s / "open/data"), s / "open/data"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    TempDir scratch;
    folder_of(scratch.path(), 0, 0755);
    const Layout layout = c.lay(*this, scratch.path());
    // The café's folder as the packages make it: root:hall 2775, edb/ the
    // system user's, every file the group's to read and write.
    for (const fs::path& p : {cafe_, cafe_ / "edb"}) {
      ASSERT_EQ(chown(p.c_str(), p == cafe_ ? 0 : kHallUser, kGroup), 0);
      fs::permissions(p, fs::perms(02775));
    }
    for (const auto& schema : record_schemas()) ASSERT_EQ(chown(edb(schema.file).c_str(), kHallUser, kGroup), 0);
    ASSERT_EQ(chown((cafe_ / "config.ini").c_str(), kHallUser, kGroup), 0);
    for (const auto& schema : record_schemas()) fs::permissions(edb(schema.file), fs::perms(0660));
    fs::permissions(cafe_ / "config.ini", fs::perms(0660));

    const PasswordChange change =
        c.runner == 0 ? change_record_password(layout.named, "Cafe-2026!"_gbk)
                      : change_in_child(become_staff, layout.named, "Cafe-2026!"_gbk);
    if (layout.refused.empty()) {
      EXPECT_TRUE(change.ok()) << change.problems.front();
      EXPECT_EQ(dbpass(), "Cafe-2026!"_gbk);
      EXPECT_EQ(records_opening_with("Cafe-2026!"_gbk), 2);
      continue;
    }
    if (change.ok()) {
      ADD_FAILURE() << "followed where " << layout.refused << " leads";
      continue;
    }
    EXPECT_TRUE(std::any_of(change.problems.begin(), change.problems.end(), [&](const std::string& p) {
      return p.starts_with(layout.refused.string() + " ") && p.find("链接") != std::string::npos;
    })) << change.problems.front();
    EXPECT_EQ(dbpass(), shipped_db_password());
    EXPECT_EQ(records_opening_with(shipped_db_password()), 2);
    EXPECT_TRUE(only_record_files_in_edb());
  }
}

// The tool reaches the files it opened through /proc/self/fd, and finds a
// running hallserver through /proc: without /proc it says so at once.
TEST_F(RecordPassword, WithoutProcSaysItNeedsProcAndChangesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hide /proc";
  const auto lose_proc = [] {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
  };
  PasswordChange change = change_in_child(lose_proc, dir_->path(), "Cafe-2026!"_gbk);
  ASSERT_EQ(change.problems.size(), 1u) << (change.problems.empty() ? "changed" : change.problems.back());
  EXPECT_NE(change.problems.front().find("需要 /proc"), std::string::npos) << change.problems.front();
  EXPECT_EQ(dbpass(), shipped_db_password());
  EXPECT_EQ(records_opening_with(shipped_db_password()), 2);
  EXPECT_TRUE(only_record_files_in_edb());
}

// hallserver died in the middle of a write to xs.edb: its journal is left
// beside it. The change starts from the file as it was before that write,
// and the new file does not find the old journal (rolled back into it, the
// old key's pages would spoil it).
TEST_F(RecordPassword, AWriteACrashLeftHalfDoneIsRolledBackNotCarriedOver) {
  pid_t writer = fork();
  if (writer == 0) {
    sqlite3* db = nullptr;
    const std::string key = shipped_db_password().gbk();
    if (sqlite3_open_v2(edb("xs.edb").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(2);
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    // A small cache makes the write spill into the file before it commits.
    sqlite3_exec(db, "PRAGMA cache_size=10; BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < 11; ++i)
      sqlite3_exec(db, "INSERT INTO records SELECT * FROM records", nullptr, nullptr, nullptr);
    _exit(0);  // no commit, no rollback: a crash
  }
  int status = 0;
  waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_GT(fs::file_size(edb("xs.edb-journal")), 0u);

  PasswordChange change = change_record_password(dir_->path(), "Cafe-2026!"_gbk);
  ASSERT_TRUE(change.ok()) << change.problems.front();
  EXPECT_EQ(records_opening_with("Cafe-2026!"_gbk), 2);
  EXPECT_TRUE(only_record_files_in_edb());
}

// Another login of the group acts in edb/ while the change runs: whatever
// it swaps, the change stops, says what it saw and changes nothing; no file
// of the person running it is written, chowned or chmodded; nothing the
// change made is left behind (what the other login made stays: not ours).
TEST_F(RecordPassword, AnotherLoginActingInEdbDuringTheChangeGainsNothing) {
  struct Case {
    const char* name;
    const char* when;  // the step at which the other login acts
    const char* seen;  // what the change says it saw
    // Acts as the other login and returns the names it left in edb/.
    std::function<std::set<std::string>(RecordPassword&, const fs::path& victim)> act;
    std::function<void(RecordPassword&)> undo;  // puts back what it moved
  };
  // The work folder renamed away and a 0777 one in its place.
  const auto swap_work_folder = [](RecordPassword& t, const fs::path& victim) {
    std::set<std::string> made;
    for (const auto& e : fs::directory_iterator(t.dir_->path() / "edb")) {
      const std::string name = e.path().filename().string();
      if (!name.starts_with(".change_dbpass-")) continue;
      fs::rename(e.path(), e.path().parent_path() / (".away-" + name));
      fs::create_directory(e.path());
      fs::permissions(e.path(), fs::perms(0777));
      made.insert(name);
    }
    return made;
  };
  const Case cases[] = {
      {"the work folder renamed away before it was opened", "work folder named", "刚建好的临时文件夹",
       swap_work_folder, nullptr},
      {"the work folder renamed away, a 0777 one with links in its place", "copy written",
       "(本次运行的临时文件夹) 被别人改了名",
       [&](RecordPassword& t, const fs::path& victim) {
         std::set<std::string> made = swap_work_folder(t, victim);
         for (const std::string& folder : made) {
           for (const auto& schema : record_schemas()) {
             for (const char* suffix : {".newkey", ".oldkey", ""})
               fs::create_symlink(victim, t.dir_->path() / "edb" / folder / (std::string(schema.file) + suffix));
           }
         }
         return made;
       },
       nullptr},
      {"a record file swapped for a link after it was copied", "copies ready",
       "sg.edb 在复制之后被别人换掉了",
       [](RecordPassword& t, const fs::path& victim) {
         fs::rename(t.edb("sg.edb"), t.edb("sg.edb.mine"));
         fs::create_symlink(victim, t.edb("sg.edb"));
         return std::set<std::string>{"sg.edb.mine"};
       },
       [](RecordPassword& t) {
         fs::remove(t.edb("sg.edb"));
         fs::rename(t.edb("sg.edb.mine"), t.edb("sg.edb"));
       }},
      {"config.ini swapped for a link before it is written", "files switched",
       "config.ini 在改密码时被别人换掉了",
       [](RecordPassword& t, const fs::path& victim) {
         const fs::path config = t.dir_->path() / "config.ini";
         fs::rename(config, t.dir_->path() / "config.ini.mine");
         fs::create_symlink(victim, config);
         return std::set<std::string>{};
       },
       [](RecordPassword& t) {
         fs::remove(t.dir_->path() / "config.ini");
         fs::rename(t.dir_->path() / "config.ini.mine", t.dir_->path() / "config.ini");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    for (const auto& schema : record_schemas()) fs::permissions(edb(schema.file), fs::perms(0660));
    TempDir home;
    const fs::path victim = home.path() / ".bashrc";
    write_file(victim, "echo mine\n");
    fs::permissions(victim, fs::perms(0600));
    std::set<std::string> left_by_member;
    bool acted = false;
    PasswordChange change = change_record_password(dir_->path(), "Cafe-2026!"_gbk, [&](std::string_view step) {
      if (step != c.when || acted) return;
      acted = true;
      left_by_member = c.act(*this, victim);
    });
    ASSERT_TRUE(acted);
    EXPECT_TRUE(change.interfered);
    EXPECT_TRUE(std::any_of(change.problems.begin(), change.problems.end(),
                            [&](const std::string& p) { return p.find(c.seen) != std::string::npos; }))
        << (change.problems.empty() ? "no problem told" : change.problems.front());
    EXPECT_EQ(read_file(victim), "echo mine\n");
    EXPECT_EQ(fs::symlink_status(victim).permissions() & fs::perms::all, fs::perms(0600));
    for (const auto& e : fs::directory_iterator(dir_->path() / "edb")) {
      const std::string name = e.path().filename().string();
      const bool record = name.ends_with(".edb") || name.ends_with(".dat");
      EXPECT_TRUE(record || left_by_member.count(name)) << "left behind: " << name;
    }
    if (c.undo) c.undo(*this);
    EXPECT_EQ(dbpass(), shipped_db_password());
    EXPECT_EQ(records_opening_with(shipped_db_password()), 2);
  }
}

// A staff login (not root) changes the password: each record file keeps
// its group and mode, so that the other logins of the group still write
// them; a name planted beside a record file is not written through.
TEST_F(RecordPassword, KeepsEachFilesGroupAndModeAndWritesNoPlantedName) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a staff login";
  const uid_t staff = 4242;
  const gid_t group = 4343;
  TempDir elsewhere;
  const fs::path victim = elsewhere.path() / "victim";
  write_file(victim, "not a record file");
  for (const fs::path& folder : {dir_->path(), dir_->path() / "edb"}) {
    ASSERT_EQ(chown(folder.c_str(), 0, group), 0);
    fs::permissions(folder, fs::perms(02775));
  }
  ASSERT_EQ(chown((dir_->path() / "config.ini").c_str(), staff, group), 0);
  for (const auto& schema : record_schemas()) {
    const bool mine = std::string(schema.file) == "xs.edb";
    ASSERT_EQ(chown(edb(schema.file).c_str(), mine ? staff : 0, group), 0);
    fs::permissions(edb(schema.file), fs::perms(mine ? 0640 : 0660));
  }
  for (const char* planted : {"sg.edb.newkey", "sg.edb.oldkey", "xs.edb.newkey"})
    fs::create_symlink(victim, edb(planted));

  pid_t child = fork();
  if (child == 0) {
    if (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(staff) != 0) _exit(3);
    PasswordChange change = change_record_password(dir_->path(), "Cafe-2026!"_gbk);
    for (const auto& p : change.problems) fprintf(stderr, "%s\n", p.c_str());
    _exit(change.ok() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(records_opening_with("Cafe-2026!"_gbk), 2);
  for (const auto& schema : record_schemas()) {
    SCOPED_TRACE(schema.file);
    struct stat st {};
    ASSERT_EQ(lstat(edb(schema.file).c_str(), &st), 0);
    const bool mine = std::string(schema.file) == "xs.edb";
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, mine ? 0640u : 0660u);
  }
  EXPECT_EQ(read_file(victim), "not a record file");
}

}  // namespace
}  // namespace hall::testing
