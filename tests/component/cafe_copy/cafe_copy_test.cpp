// The copy of an earlier release's café files: what is copied, what is
// kept where it was, and that nothing is made through a link.
#include "tools/cafe_copy/cafe_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "tests/support/temp_dir.h"
#include "tools/cafe_copy/safe_open.h"

namespace hall::testing {
namespace {

namespace fs = std::filesystem;

class CafeCopy : public ::testing::Test {
 public:
  fs::path from() const { return dir_.path() / "from"; }
  fs::path to() const { return dir_.path() / "to"; }
  fs::path elsewhere() const { return dir_.path() / "elsewhere"; }
  void SetUp() override {
    fs::create_directories(from());
    fs::create_directories(to());
    fs::create_directories(elsewhere());
  }

 protected:
  CopyReport copy(const std::vector<std::string>& entries, const std::map<std::string, std::string>& shipped = {}) {
    int f = open(from().c_str(), O_RDONLY | O_DIRECTORY);
    int t = open(to().c_str(), O_RDONLY | O_DIRECTORY);
    CopyReport r = copy_cafe_entries(f, t, entries, shipped);
    close(f);
    close(t);
    return r;
  }
  static unsigned mode(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
  static bool there(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
  }
  static std::string joined(const CopyReport& r) {
    std::string all;
    for (const auto& k : r.kept) all += k + "\n";
    return all;
  }
  TempDir dir_;
};

TEST_F(CafeCopy, CopiesFilesFoldersAndLinksWithoutSetIdBitsAndRemovesWhatItCopied) {
  write_file(from() / "config.ini", "[config]\n");
  fs::permissions(from() / "config.ini", fs::perms(0600));
  write_file(from() / "歌曲/专辑/一首.mp3", "一首");
  write_file(from() / "歌曲/suid", "#!/bin/sh\n");
  fs::permissions(from() / "歌曲/suid", fs::perms(06755));
  fs::create_symlink("专辑/一首.mp3", from() / "歌曲/link.mp3");
  CopyReport r = copy({"config.ini", "歌曲"});
  EXPECT_TRUE(r.kept.empty()) << joined(r);
  EXPECT_EQ(read_file(to() / "config.ini"), "[config]\n");
  EXPECT_EQ(mode(to() / "config.ini"), 0660u);  // the group's to write
  EXPECT_EQ(read_file(to() / "歌曲/专辑/一首.mp3"), "一首");
  EXPECT_EQ(mode(to() / "歌曲/suid") & 06000, 0u);
  EXPECT_EQ(fs::read_symlink(to() / "歌曲/link.mp3"), "专辑/一首.mp3");
  EXPECT_EQ(mode(to() / "歌曲/专辑") & 02000, 02000u);
  EXPECT_TRUE(fs::is_empty(from()));
}

TEST_F(CafeCopy, KeepsWhatItDoesNotCopyWhereItWas) {
  struct Case {
    const char* what;
    std::function<void(CafeCopy&)> plant;
    const char* entry;
    const char* kept;  // left in from/
  };
  const Case cases[] = {
      {"a fifo", [](CafeCopy& t) { mkfifo((t.from() / "歌曲/pipe.mp3").c_str(), 0664); }, "歌曲", "歌曲/pipe.mp3"},
      {"a name the café has", [](CafeCopy& t) { write_file(t.to() / "歌曲/a.mp3", "the café's"); }, "歌曲", "歌曲/a.mp3"},
      {"the café's entry a link", [](CafeCopy& t) { fs::create_directory_symlink(t.elsewhere(), t.to() / "歌曲"); },
       "歌曲", "歌曲/a.mp3"},
      {"a folder on the way a link",
       [](CafeCopy& t) {
         fs::create_directories(t.from() / "sound/定时播音");
         write_file(t.from() / "sound/定时播音/x.wav", "x");
         fs::create_directory_symlink(t.elsewhere(), t.to() / "sound");
       },
       "sound/定时播音", "sound/定时播音/x.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(from());
    fs::remove_all(to());
    SetUp();
    write_file(from() / "歌曲/a.mp3", "earlier");
    c.plant(*this);
    CopyReport r = copy({c.entry});
    EXPECT_FALSE(r.kept.empty());
    EXPECT_TRUE(there(from() / c.kept)) << joined(r);
    EXPECT_TRUE(fs::is_empty(elsewhere())) << "made through a link";
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(to() / "歌曲/a.mp3", ec))) {
      EXPECT_EQ(read_file(to() / "歌曲/a.mp3"), std::string(c.what) == "a fifo" ? "earlier" : "the café's");
    }
  }
}

TEST_F(CafeCopy, AShippedFileAsShippedIsDroppedAndAChangedOneCopied) {
  write_file(from() / "sound/定时播音/as-shipped.wav", "abc");
  write_file(from() / "sound/定时播音/recorded.wav", "the café's recording");
  const std::map<std::string, std::string> shipped = {
      {"sound/定时播音/as-shipped.wav", "900150983cd24fb0d6963f7d28e17f72"},  // md5("abc")
      {"sound/定时播音/recorded.wav", "900150983cd24fb0d6963f7d28e17f72"}};
  CopyReport r = copy({"sound/定时播音"}, shipped);
  EXPECT_TRUE(r.kept.empty()) << joined(r);
  EXPECT_EQ(r.dropped, 1);
  EXPECT_FALSE(there(to() / "sound/定时播音/as-shipped.wav"));
  EXPECT_EQ(read_file(to() / "sound/定时播音/recorded.wav"), "the café's recording");
  EXPECT_FALSE(there(from() / "sound"));
}

TEST(SafeOpen, NamesAreShownWithoutControlCharacters) {
  EXPECT_EQ(printable("歌曲/a\x1b]0;x\x07.mp3"), "歌曲/a?]0;x?.mp3");
  EXPECT_EQ(printable("\xc2\x9b" "2J"), "??2J");
  EXPECT_EQ(printable("\xff"), "?");
}

}  // namespace
}  // namespace hall::testing
