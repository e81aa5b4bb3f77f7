// Record files stay open between uses (a keyed open derives its key, tens
// of milliseconds): whatever happened to the file in between, the next
// open sees the file as a fresh open would.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/db/record_file.h"
#include "tests/support/temp_dir.h"

namespace hall {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

const Text kPass = Text::from_gbk("hallvs");

// A real program's end takes a while after the libraries' exit handlers
// have run (each library's own clean-up: Qt, the audio and display
// libraries): a child that ends stays that long in the same place.
bool g_slow_end = false;
__attribute__((destructor)) void end_slowly() {
  if (g_slow_end) ::usleep(300 * 1000);
}

class KeptConnectionTest : public ::testing::Test {
 protected:
  std::string make(const std::string& name, const std::vector<std::string>& names) {
    std::string path = dir_.file(name);
    EXPECT_TRUE(db_create(path, {"名称"_gbk}, kPass));
    RecordFile f = db_open(path, kPass);
    for (const auto& n : names) EXPECT_TRUE(db_append(f, {Text::from_utf8(n)}));
    return path;
  }
  static std::vector<std::string> names_in(const std::string& path, const Text& pass = kPass) {
    RecordFile f = db_open(path, pass);
    std::vector<std::string> out;
    for (db_first(f); !db_at_end(f); db_skip(f)) out.push_back(db_read_field(f, "名称"_gbk).to_utf8());
    return out;
  }
  TempDir dir_;
};

TEST_F(KeptConnectionTest, OpeningAgainDerivesNoKeyAndSeesEveryChange) {
  std::string path = make("sp.edb", {"可乐", "雪碧"});
  EXPECT_EQ(names_in(path), (std::vector<std::string>{"可乐", "雪碧"}));
  uint64_t before = db_keyed_opens();
  for (int i = 0; i < 20; ++i) names_in(path);
  EXPECT_EQ(db_keyed_opens(), before);

  // Changes made through another open file, while one stays open.
  RecordFile reader = db_open(path, kPass);
  {
    RecordFile writer = db_open(path, kPass);
    db_append(writer, {"薯片"_gbk});
    db_first(writer);
    db_update(writer, {"可乐2"_gbk});
  }
  db_first(reader);
  EXPECT_EQ(db_read_field(reader, "名称"_gbk), "可乐2"_gbk);
  EXPECT_EQ(db_record_count(reader), 3);
  db_close(reader);
  EXPECT_EQ(names_in(path), (std::vector<std::string>{"可乐2", "雪碧", "薯片"}));
}

TEST_F(KeptConnectionTest, AFileReplacedRemovedOrWrittenOverIsSeenAsItIsNow) {
  std::string path = make("sp.edb", {"旧"});
  std::string other = make("other.edb", {"新一", "新二"});
  EXPECT_EQ(names_in(path), (std::vector<std::string>{"旧"}));

  // Written over in place (same file on disk, other bytes).
  std::string old_bytes = read_file(path);
  write_file(path, read_file(other));
  EXPECT_EQ(names_in(path), (std::vector<std::string>{"新一", "新二"}));

  // Replaced by another file under the same name.
  std::filesystem::remove(path);
  write_file(path, old_bytes);
  EXPECT_EQ(names_in(path), (std::vector<std::string>{"旧"}));

  // Removed.
  std::filesystem::remove(path);
  EXPECT_FALSE(db_open(path, kPass).is_open());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(KeptConnectionTest, TheKeptConnectionServesOnlyItsOwnPassword) {
  std::string path = make("sp.edb", {"可乐"});
  EXPECT_EQ(names_in(path), (std::vector<std::string>{"可乐"}));
  EXPECT_FALSE(db_open(path, "wrong"_gbk).is_open());
  EXPECT_FALSE(db_open(path, Text()).is_open());
  EXPECT_TRUE(db_open(path, kPass).is_open());
}

TEST_F(KeptConnectionTest, FindEqualReadsValuesAsReadFieldDoes) {
  std::string path = make("sp.edb", {"甲", "乙", "甲", ""});
  RecordFile f = db_open(path, kPass);
  db_first(f);
  ASSERT_TRUE(f.find_equal("名称"_gbk, "甲"_gbk));
  db_skip(f);
  ASSERT_TRUE(f.find_equal("名称"_gbk, "甲"_gbk));  // the second one, from the current on
  db_skip(f);
  EXPECT_TRUE(f.find_equal("名称"_gbk, Text()));
  EXPECT_EQ(db_read_field(f, "名称"_gbk), Text());
  db_first(f);
  EXPECT_FALSE(f.find_equal("名称"_gbk, "丙"_gbk));
  EXPECT_TRUE(db_at_end(f));
  db_first(f);
  EXPECT_FALSE(f.find_equal("没有"_gbk, "甲"_gbk));  // a missing field reads empty
}

// What a cache of a record file's content compares: every commit, by any
// connection, gives another stamp; reading gives none.
TEST_F(KeptConnectionTest, TheChangeStampMovesWithEveryCommitOnly) {
  std::string path = make("sp.edb", {"甲", "乙"});
  std::string stamp = db_change_stamp(path);
  ASSERT_FALSE(stamp.empty());
  names_in(path);
  EXPECT_EQ(db_change_stamp(path), stamp);

  std::vector<std::function<void(RecordFile&)>> changes = {
      [](RecordFile& f) { db_append(f, {"丙"_gbk}); },
      [](RecordFile& f) { db_update(f, {"甲2"_gbk}); },
      [](RecordFile& f) { db_update(f, {"甲2"_gbk}); },  // the same value again
      [](RecordFile& f) { db_delete(f), db_purge(f); },
      [](RecordFile& f) { db_zap(f); },
  };
  RecordFile reader = db_open(path, kPass);  // another connection stays open
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    {
      RecordFile writer = db_open(path, kPass);
      changes[i](writer);
    }
    std::string now = db_change_stamp(path);
    EXPECT_NE(now, stamp);
    stamp = now;
  }
  EXPECT_EQ(db_change_stamp(dir_.file("missing.edb")), "");
}

TEST_F(KeptConnectionTest, RecordsReadsEveryRecordInFileOrder) {
  std::string path = make("sp.edb", {"甲", "", "乙"});
  RecordFile f = db_open(path, kPass);
  db_skip(f);
  EXPECT_EQ(f.records(), (std::vector<std::vector<Text>>{{"甲"_gbk}, {Text()}, {"乙"_gbk}}));
  EXPECT_EQ(db_read_field(f, "名称"_gbk), Text());  // still on the second
  RecordFile none = db_open(dir_.file("missing.edb"), kPass);
  EXPECT_EQ(none.records(), std::vector<std::vector<Text>>{});
}

// Keys derived ahead, on threads of their own: the program's first open of
// each file derives none, whether it comes before or after the derivation
// ends; a wrong password is derived and kept nowhere.
TEST_F(KeptConnectionTest, KeysDerivedAheadServeTheFirstOpens) {
  // Copies, so that no connection is kept for them yet.
  auto fresh = [&](const std::string& name, const std::string& value) {
    std::string path = dir_.file(name);
    write_file(path, read_file(make("made-" + name, {value})));
    return path;
  };
  std::string a = fresh("a.edb", "甲"), b = fresh("b.edb", "乙"), c = fresh("c.edb", "丙");
  uint64_t before = db_keyed_opens();
  db_derive_keys_ahead({a, b, dir_.file("missing.edb")}, kPass);
  EXPECT_EQ(names_in(a), std::vector<std::string>{"甲"});  // most likely still deriving
  EXPECT_EQ(names_in(b), std::vector<std::string>{"乙"});
  EXPECT_EQ(db_keyed_opens() - before, 2u);

  db_derive_keys_ahead({c}, "wrong"_gbk);
  EXPECT_FALSE(db_open(c, "wrong"_gbk).is_open());
  EXPECT_EQ(names_in(c), std::vector<std::string>{"丙"});
}

// A program may end (a held port, say) while keys are still being derived
// ahead: the end must wait for them, or the crypto library is torn down
// under the threads deriving and the program dies of it instead of ending
// with its own code.
TEST_F(KeptConnectionTest, AProgramEndingWhileKeysAreDerivedAheadEndsWithItsOwnCode) {
  std::vector<std::string> paths;
  const std::string made = make("made.edb", {"甲"});
  for (int i = 0; i < 16; ++i) {
    paths.push_back(dir_.file("copy" + std::to_string(i) + ".edb"));
    write_file(paths.back(), read_file(made));
  }
  int crashed = 0;
  for (int run = 0; run < 5; ++run) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_slow_end = true;
      db_derive_keys_ahead(paths, kPass);
      db_settle_keys_ahead();
      std::exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    crashed += !(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  }
  EXPECT_EQ(crashed, 0) << "of 5 ends while deriving";
}

}  // namespace
}  // namespace hall
