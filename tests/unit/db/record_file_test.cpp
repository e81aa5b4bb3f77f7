/*
 * Tests the record file API: a file is created with ordered field names and a password, then
 * opened, and every read and write goes through one current-record cursor moved by db_first,
 * db_skip and db_find. Writes append or overwrite the current record, db_delete only marks, and
 * db_purge or db_zap removes. The fixture makes each file in a temporary folder: with_names always
 * writes names.edb, so tests reopen it by that name, and names_of leaves the cursor past the last
 * record.
 */
#include "platform/db/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace hall {
namespace {

using testing::TempDir;

const Text kPass = Text::from_gbk("hallvs");

class RecordFileTest : public ::testing::Test {
 protected:
  // A fresh, empty record file with the given fields.
  std::string make(const std::string& name, const std::vector<Text>& fields) {
    std::string path = dir_.file(name);
    EXPECT_TRUE(db_create(path, fields, kPass));
    return path;
  }
  // An open file of one field 名称 holding `names` in order.
  RecordFile with_names(const std::vector<std::string>& names) {
    RecordFile f = db_open(make("names.edb", {"名称"_gbk}), kPass);
    EXPECT_TRUE(f.is_open());
    for (const auto& n : names) EXPECT_TRUE(db_append(f, {Text::from_utf8(n)}));
    return f;
  }
  // Every record's 名称 from the first on.
  static std::vector<std::string> names_of(RecordFile& f) {
    std::vector<std::string> out;
    db_first(f);
    // The loop runs on the record count rather than db_at_end, so marked records that are not yet
    // purged are listed as well.
    for (int64_t i = 0, n = db_record_count(f); i < n; ++i, db_skip(f)) {
      out.push_back(db_read_field(f, "名称"_gbk).to_utf8());
    }
    return out;
  }

  TempDir dir_;
};

TEST_F(RecordFileTest, NewFileIsEmptyWithItsFieldsInOrder) {
  std::string path = make("xs.edb", {"机号"_gbk, "商品名称"_gbk, "单价"_gbk});
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // A new file can be read and written by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  RecordFile f = db_open(path, kPass);
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(f.fields(), (std::vector<Text>{"机号"_gbk, "商品名称"_gbk, "单价"_gbk}));
  EXPECT_EQ(db_record_count(f), 0);
  EXPECT_TRUE(db_at_end(f));
  // On an empty file the cursor is at the end, and reads give empty Text.
  EXPECT_EQ(db_read_field(f, "机号"_gbk), Text());
}

TEST_F(RecordFileTest, RecordsKeepTheirOrderAcrossReopening) {
  std::string path;
  {
    RecordFile f = with_names({"c", "a", "b"});
    path = dir_.file("names.edb");
  }
  RecordFile f = db_open(path, kPass);
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(names_of(f), (std::vector<std::string>{"c", "a", "b"}));
  // Past the last record the file stays at its end.
  EXPECT_TRUE(db_at_end(f));
  db_skip(f);
  EXPECT_TRUE(db_at_end(f));
  EXPECT_EQ(db_read_field(f, "名称"_gbk), Text());
}

TEST_F(RecordFileTest, OpenStartsOnTheFirstRecord) {
  { with_names({"x", "y"}); }
  RecordFile f = db_open(dir_.file("names.edb"), kPass);
  EXPECT_EQ(db_read_field(f, "名称"_gbk), "x"_gbk);
}

TEST_F(RecordFileTest, AppendMakesTheNewRecordCurrentAndUpdateOverwritesIt) {
  RecordFile f = db_open(make("out.edb", {"时间"_gbk, "提示语"_gbk}), kPass);
  ASSERT_TRUE(db_append(f, {"9时5分"_gbk, "上网.wav"_gbk}));
  ASSERT_TRUE(db_append(f, {"10时0分"_gbk, "下机.wav"_gbk}));
  // The last append is current, so the read gives its time, not the first record's.
  EXPECT_EQ(db_read_field(f, "时间"_gbk), "10时0分"_gbk);

  db_first(f);
  ASSERT_TRUE(db_update(f, {"8时0分"_gbk, "早安.wav"_gbk}));
  db_skip(f);
  // One value for two fields fills the first field and stores the second as empty.
  ASSERT_TRUE(db_update(f, {"11时1分"_gbk}));  // a missing value is stored empty
  db_first(f);
  EXPECT_EQ(db_read_field(f, "提示语"_gbk), "早安.wav"_gbk);
  db_skip(f);
  EXPECT_EQ(db_read_field(f, "时间"_gbk), "11时1分"_gbk);
  EXPECT_EQ(db_read_field(f, "提示语"_gbk), Text());
  EXPECT_EQ(db_record_count(f), 2);
}

TEST_F(RecordFileTest, WritesThatCannotApplyReportFailureAndChangeNothing) {
  RecordFile f = db_open(make("out.edb", {"时间"_gbk, "提示语"_gbk}), kPass);
  // With no records there is nothing to update or delete, and three values cannot fit two fields.
  EXPECT_FALSE(db_update(f, {"a"_gbk, "b"_gbk}));           // no current record
  EXPECT_FALSE(db_append(f, {"a"_gbk, "b"_gbk, "c"_gbk}));  // more values than fields
  EXPECT_FALSE(db_delete(f));
  EXPECT_EQ(db_record_count(f), 0);
  ASSERT_TRUE(db_append(f, {"a"_gbk, "b"_gbk}));
  // The refused update leaves the record's old values in place.
  EXPECT_FALSE(db_update(f, {"a"_gbk, "b"_gbk, "c"_gbk}));
  EXPECT_EQ(db_read_field(f, "提示语"_gbk), "b"_gbk);
}

TEST_F(RecordFileTest, DeleteMarksAndPurgeRemovesTheMarked) {
  RecordFile f = with_names({"a", "b", "c", "d"});
  db_first(f);
  db_skip(f);
  ASSERT_TRUE(db_delete(f));  // b
  db_skip(f);
  db_skip(f);
  ASSERT_TRUE(db_delete(f));  // d
  // Marked records are still there until the purge.
  EXPECT_EQ(names_of(f), (std::vector<std::string>{"a", "b", "c", "d"}));

  ASSERT_TRUE(db_purge(f));
  EXPECT_EQ(names_of(f), (std::vector<std::string>{"a", "c"}));
  // A purge with nothing marked succeeds and removes nothing.
  ASSERT_TRUE(db_purge(f));  // nothing marked any more
  EXPECT_EQ(db_record_count(f), 2);
}

TEST_F(RecordFileTest, PurgeLeavesTheNextSurvivorCurrent) {
  RecordFile f = with_names({"a", "b", "c"});
  db_first(f);
  db_delete(f);
  db_purge(f);
  // Purging the current record a leaves the next survivor, b, current.
  EXPECT_EQ(db_read_field(f, "名称"_gbk), "b"_gbk);
  db_skip(f);
  db_delete(f);  // c, the last one
  db_purge(f);
  // When the purged record was the last one, no survivor follows, so the cursor ends up at the
  // end.
  EXPECT_TRUE(db_at_end(f));
  EXPECT_EQ(names_of(f), (std::vector<std::string>{"b"}));
}

TEST_F(RecordFileTest, MarksDoNotOutliveTheOpenFile) {
  {
    RecordFile f = with_names({"a", "b"});
    db_delete(f);
    db_close(f);
  }
  RecordFile f = db_open(dir_.file("names.edb"), kPass);
  // The mark made before the close is gone, so this purge keeps both records.
  ASSERT_TRUE(db_purge(f));
  EXPECT_EQ(names_of(f), (std::vector<std::string>{"a", "b"}));
}

TEST_F(RecordFileTest, ZapRemovesEveryRecordAndTheFileStaysUsable) {
  RecordFile f = with_names({"a", "b", "c"});
  db_first(f);
  db_delete(f);
  ASSERT_TRUE(db_zap(f));
  EXPECT_EQ(db_record_count(f), 0);
  EXPECT_TRUE(db_at_end(f));
  ASSERT_TRUE(db_append(f, {"z"_gbk}));
  // The mark on a went with the zap; it is not carried to the new record, so z survives the purge.
  ASSERT_TRUE(db_purge(f));  // the old mark went with the zap
  EXPECT_EQ(names_of(f), (std::vector<std::string>{"z"}));
}

TEST_F(RecordFileTest, FindWalksFromTheCurrentRecordToTheNextMatch) {
  RecordFile f = db_open(make("Music.edb", {"歌曲名称"_gbk, "日期"_gbk}), kPass);
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"s1", "2026-12-11"}, {"s2", "2026-12-12"}, {"s3", "2026-12-11"}, {"s4", "2026-12-12"}};
  for (auto [song, date] : rows) db_append(f, {Text::from_utf8(song), Text::from_utf8(date)});
  auto on_day = [](RecordFile& r) { return db_read_field(r, "日期"_gbk) == "2026-12-12"_gbk; };

  // The listing loop of one day: find, take, move one on.
  std::vector<std::string> found;
  db_first(f);
  // db_find checks the current record first, so db_skip after each match is needed to move past
  // it; with s2 and s4 on the day, the loop takes those two and stops at the end.
  while (db_find(f, on_day)) {
    found.push_back(db_read_field(f, "歌曲名称"_gbk).to_utf8());
    db_skip(f);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"s2", "s4"}));
  EXPECT_TRUE(db_at_end(f));

  // The current record itself counts.
  db_first(f);
  db_skip(f);
  ASSERT_TRUE(db_find(f, on_day));
  EXPECT_EQ(db_read_field(f, "歌曲名称"_gbk), "s2"_gbk);
  EXPECT_FALSE(db_find(f, [](RecordFile&) { return false; }));
}

TEST_F(RecordFileTest, WalkVisitsEveryRecordInOrderAndMayMarkIt) {
  RecordFile f = with_names({"a", "b", "c", "d", "e"});
  std::vector<std::string> seen;
  // The last append left e current, yet the walk starts from a, so it begins at the first record
  // whatever is current.
  f.walk([&](RecordFile& r) {
    seen.push_back(db_read_field(r, "名称"_gbk).to_utf8());
    if (seen.back() == "b" || seen.back() == "d") db_delete(r);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // After the walk the cursor is at the end, and the marks made inside it are kept for the purge.
  EXPECT_TRUE(db_at_end(f));
  ASSERT_TRUE(db_purge(f));
  EXPECT_EQ(names_of(f), (std::vector<std::string>{"a", "c", "e"}));
}

TEST_F(RecordFileTest, GbkValuesAndOddBytesRoundTrip) {
  const std::vector<Text> values = {
      "可乐"_gbk,
      Text::from_gbk("\xA1\xCC\x81\x5C\x95\x27\xFE\x40"),  // "√" and trail bytes like \ ' @
      Text::from_gbk("'); DROP TABLE records; --"),
      "\"名称\""_gbk,
      Text(),
  };
  RecordFile f =
      db_open(make("sp.edb", {"名称"_gbk, "类别"_gbk, "单价"_gbk, "单位"_gbk, "图片"_gbk}), kPass);
  ASSERT_TRUE(db_append(f, values));
  db_close(f);
  f = db_open(dir_.file("sp.edb"), kPass);
  ASSERT_TRUE(f.is_open());
  std::vector<Text> back;
  // fields() keeps the order of creation, so back lines up with values field by field.
  for (const auto& field : f.fields()) back.push_back(db_read_field(f, field));
  EXPECT_EQ(back, values);
}

TEST_F(RecordFileTest, FieldNamesMatchInAnyAsciiCaseOnly) {
  RecordFile f = db_open(make("t.edb", {"Name"_gbk, "名称"_gbk}), kPass);
  db_append(f, {"n"_gbk, "m"_gbk});
  // ASCII letters match in any case; a partial name such as 名 matches nothing and reads empty.
  EXPECT_EQ(db_read_field(f, "NAME"_gbk), "n"_gbk);
  EXPECT_EQ(db_read_field(f, "名称"_gbk), "m"_gbk);
  EXPECT_EQ(db_read_field(f, "名"_gbk), Text());
  EXPECT_EQ(db_read_field(f, "no such"_gbk), Text());
}

TEST_F(RecordFileTest, MovedFileIsOwnedByTheTarget) {
  RecordFile a = with_names({"a"});
  RecordFile b = std::move(a);
  // The moved-from file is closed and acts on an empty file, while the target keeps the cursor on
  // a.
  EXPECT_FALSE(a.is_open());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(db_record_count(a), 0);
  EXPECT_EQ(db_read_field(b, "名称"_gbk), "a"_gbk);
}

TEST_F(RecordFileTest, CreationRefusesUnsafeOrBrokenRequests) {
  std::string existing = dir_.file("existing.edb");
  testing::write_file(existing, "keep me");
  // An existing file is never overwritten, and its bytes stay as they were.
  EXPECT_FALSE(db_create(existing, {"a"_gbk}, kPass));
  EXPECT_EQ(testing::read_file(existing), "keep me");

  struct Case {
    const char* what;
    std::vector<Text> fields;
    Text password;
  };
  const std::vector<Case> cases = {
      {"empty password", {"a"_gbk}, Text()},
      {"no fields", {}, kPass},
      {"empty field name", {"a"_gbk, Text()}, kPass},
      {"repeated field", {"名称"_gbk, "x"_gbk, "名称"_gbk}, kPass},
      {"repeated in other case", {"ab"_gbk, "AB"_gbk}, kPass},
      {"row number name", {"RowId"_gbk}, kPass},
  };
  for (const auto& c : cases) {
    std::string path = dir_.file("refused.edb");
    EXPECT_FALSE(db_create(path, c.fields, c.password)) << c.what;
    // Each refused request leaves no file at the path.
    EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
  }
  // A missing folder is not created for the new file.
  EXPECT_FALSE(db_create(dir_.file("no/such/folder.edb"), {"a"_gbk}, kPass));
}

}  // namespace
}  // namespace hall
