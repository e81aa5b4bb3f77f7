// One user action's writes as one commit: a batch on a record file.
#include <gtest/gtest.h>

#include "platform/db/record_file.h"
#include "tests/support/temp_dir.h"

namespace hall {
namespace {

using testing::TempDir;

const Text kPass = Text::from_gbk("hallvs");

class RecordBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("sg.edb");
    ASSERT_TRUE(db_create(path_, {"计算机名"_gbk}, kPass));
    RecordFile f = db_open(path_, kPass);
    for (const char* n : {"A", "B"}) ASSERT_TRUE(db_append(f, {Text::from_utf8(n)}));
  }
  // What another connection reads now, record by record.
  std::vector<std::string> names_on_disk() {
    RecordFile reader = db_open(path_, kPass);
    std::vector<std::string> out;
    for (const auto& r : reader.records()) out.push_back(r.at(0).to_utf8());
    return out;
  }

  TempDir dir_;
  std::string path_;
};

TEST_F(RecordBatchTest, ManyWritesAreOneCommitSeenByNoOneBeforeTheEnd) {
  RecordFile f = db_open(path_, kPass);
  std::string stamp = db_change_stamp(path_);
  {
    RecordBatch batch(f);
    ASSERT_TRUE(batch.began());
    ASSERT_TRUE(db_zap(f));
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(db_append(f, {Text::from_utf8("PC" + std::to_string(i))}));
    // The file itself is untouched until the commit.
    EXPECT_EQ(names_on_disk(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(db_change_stamp(path_), stamp);
    EXPECT_EQ(db_record_count(f), 1000);  // the writer sees its own writes
    ASSERT_TRUE(batch.commit());
  }
  std::vector<std::string> now = names_on_disk();
  ASSERT_EQ(now.size(), 1000u);
  EXPECT_EQ(now.front(), "PC0");
  EXPECT_EQ(now.back(), "PC999");
  EXPECT_NE(db_change_stamp(path_), stamp);
}

TEST_F(RecordBatchTest, AFailedWriteOrNoCommitLeavesTheFileAsBefore) {
  struct Case {
    const char* what;
    bool fail_a_write;
    bool commit;
  };
  for (const Case& c : {Case{"a write refused mid-batch", true, true}, Case{"no commit", false, false}}) {
    SCOPED_TRACE(c.what);
    RecordFile f = db_open(path_, kPass);
    {
      RecordBatch batch(f);
      ASSERT_TRUE(batch.began());
      db_first(f);
      ASSERT_TRUE(db_delete(f));
      ASSERT_TRUE(db_purge(f));
      ASSERT_TRUE(db_zap(f));
      ASSERT_TRUE(db_append(f, {"x"_gbk}));
      if (c.fail_a_write) {
        EXPECT_FALSE(db_append(f, {"y"_gbk, "one field too many"_gbk}));
      }
      ASSERT_TRUE(db_append(f, {"z"_gbk}));
      if (c.commit) {
        EXPECT_FALSE(batch.commit());
      }
    }
    EXPECT_EQ(names_on_disk(), (std::vector<std::string>{"A", "B"}));
    // The file that wrote is back at its first record and reads the old list.
    EXPECT_EQ(db_record_count(f), 2);
    EXPECT_EQ(db_read_field(f, "计算机名"_gbk), "A"_gbk);
  }
}

TEST_F(RecordBatchTest, ClosingInsideABatchKeepsNothingOfIt) {
  {
    RecordFile f = db_open(path_, kPass);
    RecordBatch batch(f);
    ASSERT_TRUE(db_append(f, {"C"_gbk}));
    db_close(f);  // the connection goes back to the keep without the append
    EXPECT_FALSE(batch.commit());
  }
  EXPECT_EQ(names_on_disk(), (std::vector<std::string>{"A", "B"}));
  RecordFile again = db_open(path_, kPass);
  EXPECT_TRUE(db_append(again, {"D"_gbk}));
  EXPECT_EQ(names_on_disk(), (std::vector<std::string>{"A", "B", "D"}));
}

}  // namespace
}  // namespace hall
