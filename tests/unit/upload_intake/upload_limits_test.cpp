// The bounds on what uploads take of the disk: each PC's share of a day,
// the upload folder's cap, the free space kept for the record files, and
// the stderr line a refusal earns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "server/core/upload/upload_limits.h"
#include "server/core/upload/upload_targets.h"
#include "tests/support/temp_dir.h"

namespace hall {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

constexpr int64_t kKiB = 1024;
const Text kA = Text::from_gbk("192.168.1.21");
const Text kB = Text::from_gbk("192.168.1.22");
const DateTime kMonday = DateTime::from_local(2026, 12, 14, 9, 0, 0);
const DateTime kTuesday = DateTime::from_local(2026, 12, 15, 0, 0, 1);

UploadLimits limits(int64_t folder, int64_t pc_day, int64_t keep_free = 0) {
  return {folder, pc_day, keep_free};
}

class UploadBounds : public ::testing::Test {
 protected:
  UploadBounds() : uploads_(dir_.path() / "上传歌曲") { fs::create_directories(uploads_); }

  Text folder() const { return Text::from_utf8(uploads_.string()); }
  // One upload, name check and call, as a client makes it.
  Bytes upload(const Text& ip, const std::string& name, int64_t size, const UploadLimits& l,
               DateTime now = kMonday) {
    if (targets_.check_name(ip, folder(), Text::from_utf8(name), true) != upload_name_free_reply())
      return "<name not free>";
    return targets_.store_call(ip, Bytes(static_cast<size_t>(size), 'x'), true, l, now);
  }
  size_t files() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(uploads_)) ++n;
    return n;
  }

  TempDir dir_;
  fs::path uploads_;
  UploadTargets targets_;
};

TEST(UploadLimitsSetting, WholeMegabytesOrTheDefault) {
  TempDir dir;
  const fs::path ini = dir.path() / "config.ini";
  const Text file = Text::from_utf8(ini.string());
  const UploadLimits d;
  EXPECT_EQ(read_upload_limits(file).folder_bytes, d.folder_bytes);  // no file at all
  struct Case {
    std::string value;
    int64_t bytes;
  };
  const std::vector<Case> cases = {
      {"4096", 4096 * kMiB}, {"0", 0},          {"1", kMiB},
      {"", d.pc_day_bytes},  {"-1", d.pc_day_bytes}, {" 5", d.pc_day_bytes},
      {"5 ", d.pc_day_bytes}, {"5MB", d.pc_day_bytes}, {"1.5", d.pc_day_bytes},
      {"99999999999999999999", d.pc_day_bytes},
  };
  for (const Case& c : cases) {
    write_file(ini, "[upload]\nfoldermb=7\npcdaymb=" + c.value + "\nkeepfreemb=3\n");
    UploadLimits l = read_upload_limits(file);
    EXPECT_EQ(l.pc_day_bytes, c.bytes) << '"' << c.value << '"';
    EXPECT_EQ(l.folder_bytes, 7 * kMiB);
    EXPECT_EQ(l.keep_free_bytes, 3 * kMiB);
  }
}

TEST_F(UploadBounds, EachPcStoresItsShareOfADay) {
  const UploadLimits l = limits(100 * kMiB, 300 * kKiB);
  EXPECT_EQ(upload(kA, "1.mp3", 100 * kKiB, l), upload_stored_reply());
  EXPECT_EQ(upload(kA, "2.mp3", 150 * kKiB, l), upload_stored_reply());
  EXPECT_EQ(upload(kA, "3.mp3", 100 * kKiB, l), upload_failed_reply());  // 350 KiB
  EXPECT_FALSE(fs::exists(uploads_ / "3.mp3"));
  EXPECT_EQ(upload(kA, "4.mp3", 50 * kKiB + 1, l), upload_failed_reply());
  EXPECT_EQ(upload(kA, "5.mp3", 64 * kKiB - 14 * kKiB, l), upload_failed_reply());  // counts 64 KiB
  EXPECT_EQ(upload(kB, "6.mp3", 300 * kKiB, l), upload_stored_reply());     // B's own share
  EXPECT_EQ(upload(kA, "7.mp3", 300 * kKiB, l, kTuesday), upload_stored_reply());  // a new day
  EXPECT_EQ(upload(kA, "8.mp3", 1, l, kTuesday), upload_failed_reply());
  EXPECT_EQ(files(), 4u);
}

TEST_F(UploadBounds, TinyAndEmptyFilesCannotFillTheFolder) {
  // Each file counts at least 64 KiB: two fit in 128 KiB, a third does not.
  const UploadLimits l = limits(100 * kMiB, 128 * kKiB);
  EXPECT_EQ(upload(kA, "a.mp3", 1, l), upload_stored_reply());
  EXPECT_EQ(upload(kA, "b.mp3", 1, l), upload_stored_reply());
  EXPECT_EQ(upload(kA, "c.mp3", 1, l), upload_failed_reply());
  EXPECT_EQ(upload(kB, "d.mp3", 0, l), upload_failed_reply());  // songdesk never sends one
  EXPECT_EQ(files(), 2u);
}

TEST_F(UploadBounds, TheFolderHoldsItsCapWithTheStaffsFilesCounted) {
  const UploadLimits l = limits(256 * kKiB, 100 * kMiB);
  write_file(uploads_ / "店员的.mp3", std::string(128 * kKiB, 's'));
  fs::create_directories(uploads_ / "子文件夹");  // a folder is no file
  EXPECT_EQ(upload(kA, "a.mp3", 128 * kKiB, l), upload_stored_reply());
  EXPECT_EQ(upload(kB, "b.mp3", 1, l), upload_failed_reply());
  fs::remove(uploads_ / "店员的.mp3");  // the staff moved it into 歌曲
  EXPECT_EQ(upload(kB, "b.mp3", 1, l), upload_stored_reply());
  EXPECT_EQ(upload(kB, "c.mp3", 64 * kKiB + 1, l), upload_failed_reply());
}

TEST_F(UploadBounds, AnUploadLeavesTheReserveFreeOnItsDisk) {
  const auto free = static_cast<int64_t>(fs::space(uploads_).available);
  EXPECT_EQ(upload(kA, "a.mp3", kMiB, limits(100 * kMiB, 100 * kMiB, free + kMiB)),
            upload_failed_reply());
  EXPECT_EQ(upload(kA, "b.mp3", kMiB, limits(100 * kMiB, 100 * kMiB, 0)), upload_stored_reply());
  EXPECT_EQ(files(), 1u);
}

TEST_F(UploadBounds, ARefusalIsSaidOnceAMinuteForEachPc) {
  const UploadLimits none = limits(0, 100 * kMiB);
  ::testing::internal::CaptureStderr();
  upload(kA, "a.mp3", 10, none, kMonday);
  upload(kA, "a.mp3", 10, none, time_add_ms(kMonday, 59000));
  upload(kB, "a.mp3", 10, none, time_add_ms(kMonday, 59000));
  upload(kA, "a.mp3", 10, none, time_add_ms(kMonday, 60000));
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = said.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(said.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 3u) << said;
  EXPECT_NE(lines[0].find("192.168.1.21"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("foldermb"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("192.168.1.22"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("192.168.1.21"), std::string::npos) << lines[2];
}

// Thousands of addresses each stored a song today (the staff took each
// into 歌曲 at once); a PC never heard before still stores its own. The
// folder's cap is what all of them meet, forgotten or not.
TEST_F(UploadBounds, ThousandsOfPcsThenANewcomerStores) {
  const UploadLimits l = limits(4 * kMiB, 100 * kMiB);
  for (int n = 0; n < 4200; ++n) {
    const Text pc = Text::from_gbk("10.0." + std::to_string(n / 250) + '.' + std::to_string(n % 250));
    ASSERT_EQ(upload(pc, "s.mp3", 1, l), upload_stored_reply()) << n;
    fs::remove(uploads_ / "s.mp3");
  }
  EXPECT_EQ(upload(kA, "newcomer.mp3", 1, l), upload_stored_reply());
  EXPECT_EQ(upload(Text::from_gbk("10.0.0.0"), "again.mp3", 4 * kMiB, l), upload_failed_reply());
}

}  // namespace
}  // namespace hall
