// Changing the record-file password of a program folder: the records
// survive and open with the new password only; when anything is in the way,
// nothing changes at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/db/record_file.h"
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
  std::string edb(const std::string& name) const { return (dir_->path() / "edb" / name).string(); }
  Text dbpass() const {
    return Text::from_gbk(read_ini_value(dir_->path() / "config.ini", "config", "dbpass").value_or(""));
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
    for (const auto& e : fs::directory_iterator(dir_->path() / "edb")) {
      std::string name = e.path().filename().string();
      if (!name.ends_with(".edb") && !name.ends_with(".dat")) return false;
    }
    return true;
  }

  std::unique_ptr<TempDir> dir_ = std::make_unique<TempDir>();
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
  PasswordChange change = change_record_password(dir_->path(), "new-pass"_gbk);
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

}  // namespace
}  // namespace hall::testing
