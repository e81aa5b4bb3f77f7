#include <gtest/gtest.h>

#include "platform/text/text_ops.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/core/upload/upload_name.h"
#include "server/core/upload/upload_targets.h"
#include "tests/support/temp_dir.h"

namespace hall {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

const Text kA = Text::from_gbk("192.168.1.21");
const Text kB = Text::from_gbk("192.168.1.22");

// A temp folder holding the upload folder, so a write that escaped it would
// show up beside it.
class UploadIntake : public ::testing::Test {
 protected:
  UploadIntake() : uploads_(dir_.path() / "上传歌曲") { fs::create_directories(uploads_); }

  Text folder() const { return Text::from_utf8(uploads_.string()); }
  Text check(const Text& ip, const char* utf8_name, bool allowed = true) {
    return targets_.check_name(ip, folder(), Text::from_utf8(utf8_name), allowed);
  }
  // Every file under the temp folder, relative, UTF-8.
  std::vector<std::string> all_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir_.path()).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir_;
  fs::path uploads_;
  UploadTargets targets_;
};

TEST(UploadName, OnlyBareFileNamesAreAccepted) {
  struct Case {
    std::string gbk;
    bool bare;
  };
  const std::vector<Case> cases = {
      {"..\\x.mp3", false},
      {"a/b.mp3", false},
      {"a\\b.mp3", false},
      {"C:x.mp3", false},
      {"/etc/passwd", false},
      {"..", false},
      {".", false},
      {"", false},
      {std::string("a\x01.mp3"), false},
      {std::string("a\nb.mp3"), false},
      {std::string("a\x7f.mp3"), false},
      {std::string("a\0b.mp3", 7), false},
      {std::string(201, 'a'), false},
      {std::string(200, 'a'), true},
      {"song.mp3", true},
      {"..mp3", true},
      {"a..b.mp3", true},
      {".mp3", true},
      {("欢乐颂 (live).mp3"_gbk).gbk(), true},
      {("誠.mp3"_gbk).gbk(), true},  // GBK D5 5C: the 5C is no separator
      // On disk the name is UTF-8 (3 bytes a character here) and must fit
      // 255 bytes with the write's temp-file marks (8 bytes).
      {text_repeat("歌"_gbk, 100).gbk(), false},  // 200 bytes, 300 on disk
      {text_repeat("歌"_gbk, 83).gbk(), false},   // 249 + 8 on disk
      {text_repeat("歌"_gbk, 82).gbk(), true},    // 246 + 8 on disk
  };
  ASSERT_EQ(("誠"_gbk).gbk(), "\xD5\x5C");
  for (const auto& c : cases) {
    EXPECT_EQ(is_bare_upload_name(Text::from_gbk(c.gbk)), c.bare) << Text::from_gbk(c.gbk);
  }
}

// A name that is not GBK would reach the disk with '?' in place of its
// stray bytes, under a name nobody sent: it is refused as not valid, and a
// real GBK name is stored under exactly its bytes.
TEST_F(UploadIntake, OnlyValidGbkNamesAreStoredAndUnderTheirOwnBytes) {
  const Text invalid = "歌名无效"_gbk;
  const std::vector<std::string> not_gbk = {
      "\x80song.mp3",          // 80 is no GBK byte
      "\xFFsong.mp3",          // nor is FF
      "song\xB8",              // a lead byte with nothing after it
      "a\xB8.mp3",             // a lead byte before an ASCII dot: no trail
      "a\xD5\x7F.mp3",        // 7F is no trail byte
      "\x81\x30\x81\x30.mp3",  // a four-byte GB18030 character: not GBK
  };
  for (const std::string& name : not_gbk) {
    SCOPED_TRACE(::testing::PrintToString(name));
    EXPECT_FALSE(is_bare_upload_name(Text::from_gbk(name)));
    EXPECT_EQ(targets_.check_name(kA, folder(), Text::from_gbk(name), true), invalid);
    EXPECT_FALSE(targets_.has_target(kA));
    EXPECT_EQ(targets_.store_call(kA, "x", true), upload_failed_reply());
  }
  EXPECT_TRUE(all_files().empty());

  // 小太阳 holds A1 CC (the tick's bytes) across two characters; 真誠 ends in
  // the trail byte 5C; √ is A1 CC itself; 80-FE trails and FE leads count.
  const std::vector<Text> gbk = {"小太阳.mp3"_gbk, "真誠.mp3"_gbk, "√.mp3"_gbk,
                                 Text::from_gbk("\xB0\xA1\xFE\xFE\x81\x40.mp3")};
  for (const Text& name : gbk) {
    SCOPED_TRACE(name);
    ASSERT_EQ(targets_.check_name(kA, folder(), name, true), upload_name_free_reply());
    ASSERT_EQ(targets_.store_call(kA, name.gbk(), true), upload_stored_reply());
    EXPECT_EQ(read_file(uploads_ / gbk_to_utf8(name.gbk())), name.gbk());
  }
  std::vector<std::string> stored;
  for (const auto& e : fs::directory_iterator(uploads_))
    stored.push_back(Text::from_utf8(e.path().filename().string()).gbk());
  std::sort(stored.begin(), stored.end());
  std::vector<std::string> sent;
  for (const Text& name : gbk) sent.push_back(name.gbk());
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(stored, sent);  // nothing under another name
}

TEST_F(UploadIntake, RefusedNamesAreTakenAndNothingIsWritten) {
  write_file(dir_.path() / "x.mp3", "outside");
  for (std::string name :
       std::vector<std::string>{"..\\x.mp3", "../x.mp3", "a/b.mp3", "C:x.mp3", "..",
                                std::string("a\x01.mp3"), std::string(201, 'a')}) {
    EXPECT_EQ(targets_.check_name(kA, folder(), Text::from_gbk(name), true),
              upload_name_taken_reply())
        << name;
    EXPECT_FALSE(targets_.has_target(kA)) << name;
    EXPECT_EQ(targets_.store_call(kA, "evil", true), upload_failed_reply()) << name;
  }
  EXPECT_EQ(all_files(), std::vector<std::string>{"x.mp3"});
  EXPECT_EQ(read_file(dir_.path() / "x.mp3"), "outside");
}

TEST_F(UploadIntake, AnExistingFileInAnyCaseIsTaken) {
  write_file(uploads_ / "Song.MP3", "old");
  EXPECT_EQ(check(kA, "song.mp3"), upload_name_taken_reply());
  EXPECT_EQ(check(kA, "SONG.mp3"), upload_name_taken_reply());
  EXPECT_FALSE(targets_.has_target(kA));
  EXPECT_EQ(check(kA, "other.mp3"), upload_name_free_reply());
}

TEST_F(UploadIntake, AFreeNameIsWrittenWholeOnce) {
  const Bytes song(100000, '\x5A');
  ASSERT_EQ(check(kA, "小星星.mp3"), upload_name_free_reply());
  EXPECT_EQ(targets_.store_call(kA, song, true), upload_stored_reply());
  EXPECT_EQ(read_file(uploads_ / "小星星.mp3"), song);
  EXPECT_EQ(all_files(), std::vector<std::string>{"上传歌曲/小星星.mp3"});  // no temp left
  // The target is used up: a second call stores nothing.
  EXPECT_EQ(targets_.store_call(kA, "again", true), upload_failed_reply());
  EXPECT_EQ(read_file(uploads_ / "小星星.mp3"), song);
}

TEST_F(UploadIntake, AGbkNameWithA5CByteStaysInTheFolder) {
  ASSERT_EQ(check(kA, "誠.mp3"), upload_name_free_reply());
  EXPECT_EQ(targets_.store_call(kA, "x", true), upload_stored_reply());
  EXPECT_EQ(all_files(), std::vector<std::string>{"上传歌曲/誠.mp3"});
}

TEST_F(UploadIntake, TwoClientsEachGetTheirOwnName) {
  ASSERT_EQ(check(kA, "a.mp3"), upload_name_free_reply());
  ASSERT_EQ(check(kB, "b.mp3"), upload_name_free_reply());
  EXPECT_EQ(targets_.store_call(kA, "from A", true), upload_stored_reply());
  EXPECT_EQ(targets_.store_call(kB, "from B", true), upload_stored_reply());
  EXPECT_EQ(read_file(uploads_ / "a.mp3"), "from A");
  EXPECT_EQ(read_file(uploads_ / "b.mp3"), "from B");
}

TEST_F(UploadIntake, ACallWithoutACheckFailsAndWritesNothing) {
  ASSERT_EQ(check(kA, "a.mp3"), upload_name_free_reply());
  EXPECT_EQ(targets_.store_call(kB, "from B", true), upload_failed_reply());
  EXPECT_TRUE(all_files().empty());
  EXPECT_TRUE(targets_.has_target(kA));  // A's own upload is still to come
}

TEST_F(UploadIntake, TheLatestCheckDecidesTheTarget) {
  write_file(uploads_ / "taken.mp3", "old");
  ASSERT_EQ(check(kA, "first.mp3"), upload_name_free_reply());
  ASSERT_EQ(check(kA, "second.mp3"), upload_name_free_reply());
  EXPECT_EQ(targets_.store_call(kA, "x", true), upload_stored_reply());
  EXPECT_TRUE(fs::exists(uploads_ / "second.mp3"));
  EXPECT_FALSE(fs::exists(uploads_ / "first.mp3"));

  // A check answered "taken" leaves no earlier target behind.
  ASSERT_EQ(check(kA, "third.mp3"), upload_name_free_reply());
  ASSERT_EQ(check(kA, "taken.mp3"), upload_name_taken_reply());
  EXPECT_EQ(targets_.store_call(kA, "x", true), upload_failed_reply());
  EXPECT_FALSE(fs::exists(uploads_ / "third.mp3"));
}

TEST_F(UploadIntake, UploadsSwitchedOffRecordNothingAndStoreNothing) {
  EXPECT_EQ(check(kA, "a.mp3", /*allowed=*/false), upload_name_free_reply());
  EXPECT_FALSE(targets_.has_target(kA));
  EXPECT_EQ(targets_.store_call(kA, "x", true), upload_failed_reply());

  // Switched off between the check and the call: refused, and used up.
  ASSERT_EQ(check(kA, "a.mp3"), upload_name_free_reply());
  EXPECT_EQ(targets_.store_call(kA, "x", /*allowed=*/false), upload_failed_reply());
  EXPECT_EQ(targets_.store_call(kA, "x", true), upload_failed_reply());
  EXPECT_TRUE(all_files().empty());
}

TEST_F(UploadIntake, AFailedWriteIsReportedAsFailure) {
  const Text missing = Text::from_utf8((dir_.path() / "没有的文件夹").string());
  ASSERT_EQ(targets_.check_name(kA, missing, Text::from_utf8("a.mp3"), true),
            upload_name_free_reply());
  EXPECT_EQ(targets_.store_call(kA, "x", true), upload_failed_reply());
  EXPECT_TRUE(all_files().empty());
}

TEST_F(UploadIntake, AnExistingFileIsNeverOverwritten) {
  // Both clients find the name free; the first upload wins, the second fails.
  ASSERT_EQ(check(kA, "same.mp3"), upload_name_free_reply());
  ASSERT_EQ(check(kB, "same.mp3"), upload_name_free_reply());
  EXPECT_EQ(targets_.store_call(kA, "from A", true), upload_stored_reply());
  EXPECT_EQ(targets_.store_call(kB, "from B", true), upload_failed_reply());
  EXPECT_EQ(read_file(uploads_ / "same.mp3"), "from A");

  // A file put there in another case between check and call is kept too.
  ASSERT_EQ(check(kA, "staff.mp3"), upload_name_free_reply());
  write_file(uploads_ / "STAFF.mp3", "staff copy");
  EXPECT_EQ(targets_.store_call(kA, "from A", true), upload_failed_reply());
  EXPECT_EQ(read_file(uploads_ / "STAFF.mp3"), "staff copy");
  EXPECT_FALSE(fs::exists(uploads_ / "staff.mp3"));
}

TEST_F(UploadIntake, ChecksAndCallsFromManyThreads) {
  // Name checks (UI thread) and calls (service thread) meet in the map.
  constexpr int kClients = 8, kRounds = 20;
  std::vector<std::thread> threads;
  std::vector<int> stored(kClients, 0);
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      Text ip = Text::from_gbk("10.0.0." + std::to_string(c + 1));
      for (int r = 0; r < kRounds; ++r) {
        std::string name = std::to_string(c) + "-" + std::to_string(r) + ".mp3";
        if (targets_.check_name(ip, folder(), Text::from_gbk(name), true) !=
            upload_name_free_reply())
          continue;
        if (targets_.store_call(ip, name, true) == upload_stored_reply()) ++stored[c];
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int c = 0; c < kClients; ++c) {
    EXPECT_EQ(stored[c], kRounds) << c;
    for (int r = 0; r < kRounds; ++r) {
      std::string name = std::to_string(c) + "-" + std::to_string(r) + ".mp3";
      EXPECT_EQ(read_file(uploads_ / name), name);
    }
  }
}

}  // namespace
}  // namespace hall
