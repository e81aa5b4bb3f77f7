// The tools the packages run on the café's files: the move of an earlier
// release's entries by renames, their copy across file systems, and the
// group's write on what the step made. What each keeps, and that nothing
// is made or changed through a link.
#include "tools/cafe_copy/cafe_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/support/temp_dir.h"
#include "tools/cafe_copy/cafe_move.h"
#include "tools/cafe_copy/group_write.h"
#include "tools/cafe_copy/safe_open.h"

namespace hall::testing {
namespace {

namespace fs = std::filesystem;

class CafeFiles : public ::testing::Test {
 public:
  fs::path from() const { return dir_.path() / "from"; }
  fs::path to() const { return dir_.path() / "to"; }
  fs::path elsewhere() const { return dir_.path() / "elsewhere"; }
  void SetUp() override {
    for (const fs::path& p : {from(), to(), elsewhere()}) {
      fs::remove_all(p);
      fs::create_directories(p);
    }
  }

 protected:
  template <typename Report, typename Run>
  Report on_places(const Run& run) {
    int f = open(from().c_str(), O_RDONLY | O_DIRECTORY);
    int t = open(to().c_str(), O_RDONLY | O_DIRECTORY);
    Report r = run(f, t);
    close(f);
    close(t);
    return r;
  }
  CopyReport copy(const std::vector<std::string>& entries, int64_t keep_free = 0) {
    return on_places<CopyReport>([&](int f, int t) {
      CopyReport r;
      for (const std::string& entry : entries) copy_cafe_entry(f, t, entry, keep_free, r);
      return r;
    });
  }
  MoveReport move(const std::vector<std::string>& entries) {
    return on_places<MoveReport>([&](int f, int t) { return move_cafe_entries(f, t, entries); });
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
  static std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }
  TempDir dir_;
};

// Renamed, not copied: a writer holding the file open goes on writing into
// the same file at its new place; a folder on the way the café's place
// lacks moves with the entry.
TEST_F(CafeFiles, MoveRenamesEachEntryAndKeepsItsDescriptors) {
  write_file(from() / "config.ini", "[config]\n");
  write_file(from() / "歌曲/老歌/八十年代/老歌.mp3", "old");
  fs::permissions(from() / "歌曲/老歌", fs::perms(0755));
  write_file(from() / "sound/定时播音/本店.wav", "ours");
  int writer = open((from() / "歌曲/拷贝中.mp3").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0664);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "before", 6), 6);
  struct stat songs {};
  ASSERT_EQ(lstat((from() / "歌曲").c_str(), &songs), 0);

  MoveReport r = move({"config.ini", "歌曲", "sound/定时播音", "pic"});
  ASSERT_EQ(write(writer, "+after", 6), 6);
  close(writer);
  EXPECT_EQ(r.moved, (std::vector<std::string>{"config.ini", "歌曲", "sound/定时播音"}));
  EXPECT_TRUE(r.kept.empty() && r.across.empty());
  EXPECT_EQ(read_file(to() / "歌曲/拷贝中.mp3"), "before+after");
  EXPECT_EQ(read_file(to() / "歌曲/老歌/八十年代/老歌.mp3"), "old");
  EXPECT_EQ(read_file(to() / "sound/定时播音/本店.wav"), "ours");
  struct stat moved {};
  ASSERT_EQ(lstat((to() / "歌曲").c_str(), &moved), 0);
  EXPECT_EQ(moved.st_ino, songs.st_ino);
  EXPECT_FALSE(there(from() / "歌曲") || there(from() / "sound"));
}

// What the café's place has already is never replaced, nor is anything
// moved through a link there: the entry stays whole where it was, and the
// report names where the café's place stood in the way.
TEST_F(CafeFiles, MoveKeepsAnEntryTheCafesPlaceStandsInTheWayOf) {
  struct Case {
    const char* what;
    std::function<void(CafeFiles&)> plant;
    const char* entry;
    const char* where;
  };
  const Case cases[] = {
      {"the café has one", [](CafeFiles& t) { write_file(t.to() / "歌曲/a.mp3", "the café's"); }, "歌曲", "歌曲"},
      {"the café's entry a link", [](CafeFiles& t) { fs::create_directory_symlink(t.elsewhere(), t.to() / "歌曲"); },
       "歌曲", "歌曲"},
      {"a folder on the way a link",
       [](CafeFiles& t) { fs::create_directory_symlink(t.elsewhere(), t.to() / "sound"); }, "sound/定时播音", "sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write_file(from() / c.entry / "a.mp3", "earlier");
    c.plant(*this);
    MoveReport r = move({c.entry});
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(r.kept[0].entry, c.entry);
    EXPECT_EQ(r.kept[0].where, c.where);
    EXPECT_EQ(read_file(from() / c.entry / "a.mp3"), "earlier");
    EXPECT_TRUE(fs::is_empty(elsewhere())) << "moved through a link";
  }
}

// Across file systems: files, folders and links copied whole, the group's
// to write, without set-ID bits; a fifo left out and named; and the
// originals exactly as they were.
TEST_F(CafeFiles, CopyCarriesEntriesWholeAndRemovesNothing) {
  write_file(from() / "config.ini", "[config]\n");
  fs::permissions(from() / "config.ini", fs::perms(0600));
  write_file(from() / "歌曲/专辑/一首.mp3", "一首");
  write_file(from() / "歌曲/suid", "#!/bin/sh\n");
  fs::permissions(from() / "歌曲/suid", fs::perms(06755));
  fs::create_symlink("专辑/一首.mp3", from() / "歌曲/link.mp3");
  mkfifo((from() / "歌曲/pipe.mp3").c_str(), 0664);
  CopyReport r = copy({"config.ini", "歌曲", "pic"});
  EXPECT_EQ(r.copied, (std::vector<std::string>{"config.ini", "歌曲"}));
  EXPECT_EQ(joined(r.not_copied), "");  // nothing of pic/ to copy
  EXPECT_EQ(joined(r.left_out), "歌曲/pipe.mp3: not a regular file, folder or link\n");
  EXPECT_EQ(read_file(to() / "config.ini"), "[config]\n");
  EXPECT_EQ(mode(to() / "config.ini"), 0660u);
  EXPECT_EQ(read_file(to() / "歌曲/专辑/一首.mp3"), "一首");
  EXPECT_EQ(mode(to() / "歌曲/suid") & 06000, 0u);
  EXPECT_EQ(fs::read_symlink(to() / "歌曲/link.mp3"), "专辑/一首.mp3");
  EXPECT_EQ(mode(to() / "歌曲"), 02775u);
  EXPECT_EQ(mode(to() / "歌曲/专辑"), 02775u);
  EXPECT_FALSE(there(to() / "歌曲/pipe.mp3"));
  EXPECT_EQ(read_file(from() / "歌曲/专辑/一首.mp3"), "一首");
  EXPECT_EQ(mode(from() / "歌曲/suid"), 06755u);
  for (const auto& e : fs::directory_iterator(to()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "a name of its own left: " << e.path();
}

// An entry is copied only where the café's place lacks it, never through
// a link there, and only when what it holds fits beside the space the café
// keeps free (a sparse file counts by its length): otherwise nothing of it
// is written.
TEST_F(CafeFiles, CopyRefusesWhatCannotGoWholeBeforeWritingIt) {
  struct statvfs disk {};
  ASSERT_EQ(statvfs(to().c_str(), &disk), 0);
  // More than the disk holds in all: never free, however others use it meanwhile.
  const int64_t disk_bytes = static_cast<int64_t>(disk.f_blocks) * static_cast<int64_t>(disk.f_frsize);
  struct Case {
    const char* what;
    std::function<void(CafeFiles&)> plant;
    const char* entry;
    int64_t keep_free;
  };
  const Case cases[] = {
      {"the café has one", [](CafeFiles& t) { write_file(t.to() / "歌曲/b.mp3", "the café's"); }, "歌曲", 0},
      {"a folder on the way a link",
       [](CafeFiles& t) { fs::create_directory_symlink(t.elsewhere(), t.to() / "sound"); }, "sound/定时播音", 0},
      {"larger than the disk's room",
       [disk_bytes](CafeFiles& t) {
         int big = open((t.from() / "歌曲/大.mp3").c_str(), O_WRONLY | O_CREAT, 0664);
         ASSERT_EQ(ftruncate(big, static_cast<off_t>(disk_bytes + (int64_t{1} << 30))), 0);
         close(big);
       },
       "歌曲", 0},
      {"the room the café keeps free", [](CafeFiles&) {}, "歌曲", disk_bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write_file(from() / c.entry / "a.mp3", "earlier");
    c.plant(*this);
    CopyReport r = copy({c.entry}, c.keep_free);
    EXPECT_TRUE(r.copied.empty());
    ASSERT_EQ(r.not_copied.size(), 1u);
    EXPECT_TRUE(r.not_copied[0].starts_with(std::string(c.entry) + ": ")) << r.not_copied[0];
    EXPECT_FALSE(there(to() / c.entry / "a.mp3"));
    EXPECT_TRUE(fs::is_empty(elsewhere())) << "made through a link";
    for (const auto& e : fs::directory_iterator(to()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "written: " << e.path();
  }
}

// The group's write, on what the walk opened: this user's folders 2775, its
// files group-writable without set-ID bits; a link is not followed, so a
// file of this user's it names keeps its mode.
TEST_F(CafeFiles, GroupWriteChangesWhatIsOpenedNeverThroughALink) {
  write_file(to() / "edb/sg.edb", "records");
  fs::permissions(to() / "edb/sg.edb", fs::perms(06744));
  fs::permissions(to() / "edb", fs::perms(0700));
  write_file(elsewhere() / "own", "x");
  fs::permissions(elsewhere() / "own", fs::perms(0600));
  fs::create_symlink(elsewhere() / "own", to() / "edb/link");
  fs::create_directory_symlink(elsewhere(), to() / "pic");
  const unsigned elsewhere_mode = mode(elsewhere());
  int folder = open(to().c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(joined(give_group_write(folder)), "");
  close(folder);
  EXPECT_EQ(mode(to() / "edb"), 02775u);
  EXPECT_EQ(mode(to() / "edb/sg.edb"), 0764u);
  EXPECT_EQ(mode(elsewhere() / "own"), 0600u);
  EXPECT_EQ(mode(elsewhere()), elsewhere_mode);
}

TEST(SafeOpen, NamesAreShownWithControlsAsOctalEscapes) {
  EXPECT_EQ(printable("歌曲/a\x1b]0;x\x07.mp3"), "歌曲/a\\033]0;x\\007.mp3");
  EXPECT_EQ(printable("\xc2\x9b" "2J"), "\\302\\2332J");
  EXPECT_EQ(printable("\x9b" "2J\x7f"), "\\2332J\\177");
  EXPECT_EQ(printable("\xff 小太阳"), "\\377 小太阳");
}

}  // namespace
}  // namespace hall::testing
