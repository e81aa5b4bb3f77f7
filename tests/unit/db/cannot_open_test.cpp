// Every way a record file can fail to open gives a closed file that is
// safe to use and leaves what is on disk as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/db/record_file.h"
#include "platform/db/sqlcipher.h"
#include "tests/support/temp_dir.h"

namespace hall {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Every file in these tests is made and opened with this password unless a case says otherwise.
const Text kPass = Text::from_gbk("hallvs");

// A record file of one field holding a few records, as bytes.
std::string good_file_bytes(const TempDir& dir) {
  // The file is built only on the first call for a directory; later calls return the same bytes.
  std::string path = dir.file("good.edb");
  if (!std::filesystem::exists(path)) {
    EXPECT_TRUE(db_create(path, {"计算机名"_gbk}, kPass));
    RecordFile f = db_open(path, kPass);
    // Enough records to spread over more than one page.
    for (int i = 0; i < 200; ++i) db_append(f, {Text::from_utf8("A区" + std::to_string(i))});
  }
  return read_file(path);
}

// Runs raw SQL on a new database made with `key` (empty: unencrypted).
void make_database(const std::string& path, const std::string& key, const std::string& sql) {
  // Opens or creates the file read-write; an ASSERT failure here returns from this helper only,
  // not from the test.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  // The key is set before the first statement, so the new database is written encrypted with it.
  if (!key.empty()) sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Snapshots the path, tries to open it, checks that every operation on the result acts on an empty
// closed file, then checks that the disk is unchanged.
void expect_cannot_open(const std::string& path, const Text& password, const std::string& what) {
  bool existed = std::filesystem::exists(path);
  // A folder or missing path has no bytes to keep, so the later byte comparison is skipped for it.
  std::string before = existed && std::filesystem::is_regular_file(path) ? read_file(path) : "";
  {
    RecordFile f = db_open(path, password);
    EXPECT_FALSE(f.is_open()) << what;
    // A caller that does not check behaves as with an empty file.
    EXPECT_EQ(db_record_count(f), 0) << what;
    EXPECT_TRUE(db_at_end(f)) << what;
    EXPECT_EQ(db_read_field(f, "计算机名"_gbk), Text()) << what;
    EXPECT_FALSE(db_append(f, {"x"_gbk})) << what;
    EXPECT_FALSE(db_update(f, {"x"_gbk})) << what;
    EXPECT_FALSE(db_delete(f)) << what;
    EXPECT_FALSE(db_purge(f)) << what;
    EXPECT_FALSE(db_zap(f)) << what;
    EXPECT_FALSE(db_find(f, [](RecordFile&) { return true; })) << what;
    // These return nothing; calling them shows that they run on a closed file without failing.
    db_first(f);
    db_skip(f);
    db_close(f);
  }
  EXPECT_EQ(std::filesystem::exists(path), existed) << what;
  if (existed && std::filesystem::is_regular_file(path)) {
    EXPECT_EQ(read_file(path), before) << what;
  }
  // A leftover "-journal" file beside the path would show that the failed open had started a
  // write.
  EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << what;
}

TEST(RecordFileCannotOpen, MissingFileIsNotCreated) {
  TempDir dir;
  expect_cannot_open(dir.file("sg.edb"), kPass, "missing file");
  expect_cannot_open(dir.file("no/such/folder/sg.edb"), kPass, "missing folder");
  expect_cannot_open("", kPass, "empty path");
  // The folder stays empty, so no missing file or folder was created along the way.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(RecordFileCannotOpen, WrongOrEmptyKey) {
  TempDir dir;
  good_file_bytes(dir);
  std::string path = dir.file("good.edb");
  // Each key differs from the right one in a single way: one letter, case, a trailing space, one
  // letter short, or empty.
  for (const char* key : {"hallvt", "HALLVS", "hallvs ", "hallv", ""}) {
    expect_cannot_open(path, Text::from_gbk(key), std::string("key '") + key + "'");
  }
  // The right key still opens the file after all the refused tries.
  EXPECT_TRUE(db_open(path, kPass).is_open());  // still intact
}

TEST(RecordFileCannotOpen, FilesThatAreNoRecordFile) {
  TempDir dir;
  const std::string good = good_file_bytes(dir);
  // The size check makes every cut below fall inside the file.
  ASSERT_GT(good.size(), 4096u);

  // A fixed seed gives the same noise on every run.
  std::mt19937 rng(7);
  std::string noise(8192, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());

  const std::vector<std::pair<std::string, std::string>> contents = {
      {"random bytes", noise},
      {"text", "[config]\ndbpass=hallvs\n"},
      {"empty file", ""},
      {"first bytes only", good.substr(0, 100)},
      {"first page only", good.substr(0, 1024)},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"plain SQLite header, rest of the record file", "SQLite format 3" + good.substr(15)},
      {"a damaged page past the first",
       good.substr(0, 2048) + std::string(64, 'x') + good.substr(2048 + 64)},
  };
  for (const auto& [what, bytes] : contents) {
    std::string path = dir.file("bad.edb");
    // Removing the file first makes each case start from a new file holding only its own bytes.
    std::filesystem::remove(path);
    write_file(path, bytes);
    expect_cannot_open(path, kPass, what);
  }

  std::string plain = dir.file("plain.edb");
  // The table and field are right but nothing is encrypted, so the password must not open it.
  make_database(plain, "",
                "CREATE TABLE records (\"计算机名\" TEXT); INSERT INTO records VALUES ('a')");
  expect_cannot_open(plain, kPass, "unencrypted database");

  std::string other = dir.file("other.edb");
  make_database(other, "hallvs", "CREATE TABLE songs (name TEXT)");
  expect_cannot_open(other, kPass, "encrypted database of another table");

  std::string view = dir.file("view.edb");
  // "records" exists here only as a view over another table, and that is refused too.
  make_database(view, "hallvs", "CREATE TABLE t (a TEXT); CREATE VIEW records AS SELECT a FROM t");
  expect_cannot_open(view, kPass, "a view in place of the table");

  expect_cannot_open(dir.path().string(), kPass, "a folder");
}

TEST(RecordFileValues, ValuesThatAreNoTextReadAsTextOrEmpty) {
  TempDir dir;
  std::string path = dir.file("sp.edb");
  // Columns declared without a type keep each value's own SQL type, so the reads below see an
  // integer, a real, a NULL and a blob.
  make_database(path, "hallvs",
                "CREATE TABLE records (\"名称\", \"单价\", \"单位\", \"图片\");"
                "INSERT INTO records VALUES (42, 2.5, NULL, x'00ff');");
  RecordFile f = db_open(path, kPass);
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(db_read_field(f, "名称"_gbk), "42"_gbk);
  EXPECT_EQ(db_read_field(f, "单价"_gbk), "2.5"_gbk);
  // NULL and blob values both read as empty Text.
  EXPECT_EQ(db_read_field(f, "单位"_gbk), Text());
  EXPECT_EQ(db_read_field(f, "图片"_gbk), Text());
}

}  // namespace
}  // namespace hall
