#include "platform/files/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace hall {
namespace {

using testing::TempDir;
using testing::read_file;
using testing::write_file;

class FilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  Text root = Text::from_utf8(dir.path().string());
  Text at(const char* utf8_windows_path) { return root + Text::from_utf8(utf8_windows_path); }
};

TEST_F(FilesTest, WindowsPathsMapToUtf8NamesAndAnyCase) {
  write_file(dir.path() / "sound" / "真人语音" / "k.wav", "RIFF");
  EXPECT_TRUE(file_exists(at("\\sound\\真人语音\\k.wav")));
  EXPECT_TRUE(file_exists(at("\\SOUND\\真人语音\\K.WAV")));  // any ASCII case
  EXPECT_EQ(file_read_all(at("\\Sound\\真人语音\\K.wav")), "RIFF");
  EXPECT_TRUE(folder_exists(at("\\sound\\")));
  EXPECT_FALSE(file_exists(at("\\sound\\真人语音\\q.wav")));
  EXPECT_EQ(file_size(at("\\sound\\真人语音\\K.wav")), 4);
  EXPECT_EQ(file_size(at("\\none")), -1);
}

TEST_F(FilesTest, WriteAllReplacesWholeAndKeepsTheMode) {
  Text f = at("\\edb\\x.dat");
  make_folder(at("\\edb"));
  ASSERT_TRUE(file_write_all(f, "first version"));
  chmod((dir.path() / "edb" / "x.dat").c_str(), 0600);
  ASSERT_TRUE(file_write_all(f, "2"));
  EXPECT_EQ(read_file(dir.path() / "edb" / "x.dat"), "2");
  struct stat st {};
  stat((dir.path() / "edb" / "x.dat").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temp file is left behind.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path() / "edb")) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
  // A folder in the way is a clear failure.
  EXPECT_FALSE(file_write_all(at("\\edb"), "x"));
  bool ok = true;
  EXPECT_EQ(file_read_all(at("\\missing"), &ok), "");
  EXPECT_FALSE(ok);
}

// A program folder reaches the café's settings through links: a write
// replaces the file a link points at, in that file's folder, and keeps the
// link (relative or absolute, through a chain of links).
TEST_F(FilesTest, WriteAllThroughALinkReplacesTheLinkedFileInItsFolder) {
  namespace fs = std::filesystem;
  fs::create_directories(dir.path() / "opt" / "hall");
  fs::create_directories(dir.path() / "var" / "hall");
  write_file(dir.path() / "var" / "hall" / "config.ini", "old");
  chmod((dir.path() / "var" / "hall" / "config.ini").c_str(), 0660);
  fs::create_symlink("../../var/hall/config.ini", dir.path() / "opt" / "hall" / "config.ini");
  fs::create_symlink(dir.path() / "opt" / "hall" / "config.ini", dir.path() / "opt" / "chained.ini");
  for (const char* via : {"\\opt\\hall\\config.ini", "\\opt\\chained.ini"}) {
    SCOPED_TRACE(via);
    ASSERT_TRUE(file_write_all(at(via), via));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "opt" / "hall" / "config.ini"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "opt" / "chained.ini"));
    EXPECT_EQ(read_file(dir.path() / "var" / "hall" / "config.ini"), via);
    struct stat st {};
    stat((dir.path() / "var" / "hall" / "config.ini").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
  }
  // The temp file went to the café's folder, and nothing is left over.
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir.path() / "var" / "hall")) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
  // The temp file a killed write leaves is looked for where the write went.
  write_file(dir.path() / "var" / "hall" / ".config.ini:AbC123", "half");
  EXPECT_EQ(remove_write_leftovers(at("\\opt\\hall"), "config.ini"_gbk), 1);
  EXPECT_TRUE(fs::exists(dir.path() / "var" / "hall" / "config.ini"));
  // A link whose file is not there yet: the file is made where it points.
  fs::create_symlink("../../var/hall/client.ini", dir.path() / "opt" / "hall" / "client.ini");
  ASSERT_TRUE(file_write_all(at("\\opt\\hall\\client.ini"), "new"));
  EXPECT_EQ(read_file(dir.path() / "var" / "hall" / "client.ini"), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "opt" / "hall" / "client.ini"));
}

TEST_F(FilesTest, RenameMoveDeleteNeverOverwrite) {
  write_file(dir.path() / "a.mp3", "A");
  write_file(dir.path() / "b.mp3", "B");
  EXPECT_FALSE(file_rename(at("\\a.mp3"), at("\\b.mp3")));
  EXPECT_EQ(read_file(dir.path() / "b.mp3"), "B");
  EXPECT_TRUE(file_rename(at("\\a.mp3"), at("\\歌.mp3")));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "歌.mp3"));
  make_folder(at("\\歌曲"));
  EXPECT_TRUE(file_move(at("\\歌.mp3"), at("\\歌曲\\歌.mp3")));
  EXPECT_FALSE(file_move(at("\\b.mp3"), at("\\歌曲\\歌.mp3")));
  EXPECT_TRUE(file_delete(at("\\b.mp3")));
  EXPECT_FALSE(file_delete(at("\\b.mp3")));
  EXPECT_FALSE(file_delete(at("\\歌曲")));  // never a folder
}

// Many files moved at once do as a file_move each would: a name that finds
// a file in the library, in any case or spelled in GBK, or one moved just
// before in the same call, is never moved over it.
TEST_F(FilesTest, MoveAllNeverReplacesWhatAFileMoveWouldNot) {
  const std::string zhencheng = ("真誠.mp3"_gbk).gbk();
  write_file(dir.path() / "歌曲" / "ABC.mp3", "old");
  write_file(dir.path() / "歌曲" / zhencheng, "old GBK");
  for (const char* n : {"abc.mp3", "真誠.mp3", "新歌.mp3", "Xy.mp3", "XY.mp3"}) write_file(dir.path() / "上传" / n, n);
  std::vector<bool> moved = file_move_all(at("\\上传\\"), {"abc.mp3"_gbk, "真誠.mp3"_gbk, "新歌.mp3"_gbk,
                                                           "gone.mp3"_gbk, "Xy.mp3"_gbk, "XY.mp3"_gbk},
                                          at("\\歌曲"));
  EXPECT_EQ(moved, (std::vector<bool>{false, false, true, false, true, false}));
  EXPECT_EQ(read_file(dir.path() / "歌曲" / "ABC.mp3"), "old");
  EXPECT_EQ(read_file(dir.path() / "歌曲" / zhencheng), "old GBK");
  EXPECT_EQ(read_file(dir.path() / "歌曲" / "新歌.mp3"), "新歌.mp3");
  EXPECT_EQ(read_file(dir.path() / "歌曲" / "Xy.mp3"), "Xy.mp3");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "上传" / "abc.mp3"));  // stays where it was
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "上传" / "新歌.mp3"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "上传" / "XY.mp3"));
}

TEST_F(FilesTest, FindListsMatchingFilesInAnyCaseThenEmpty) {
  write_file(dir.path() / "歌曲" / "b.MP3", "");
  write_file(dir.path() / "歌曲" / "a.mp3", "");
  write_file(dir.path() / "歌曲" / "c.txt", "");
  std::filesystem::create_directories(dir.path() / "歌曲" / "d.mp3");  // a folder
  EXPECT_EQ(file_find(at("\\歌曲\\*.mp3")), "a.mp3"_gbk);
  EXPECT_EQ(file_find(Text{}), "b.MP3"_gbk);
  EXPECT_EQ(file_find(Text{}), Text{});
  EXPECT_EQ(file_find(at("\\nothere\\*.mp3")), Text{});
  file_find_end();
}

TEST_F(FilesTest, NumberedOpenFiles) {
  write_file(dir.path() / "t.bin", "0123456789");
  int h = file_open(at("\\t.bin"));
  ASSERT_NE(h, 0);
  EXPECT_EQ(file_length(h), 10);
  EXPECT_TRUE(file_seek(h, 7));
  EXPECT_EQ(file_read_bytes(h, 10), "789");
  file_close(h);
  EXPECT_EQ(file_read_bytes(h, 1), "");  // closed handle: nothing, no crash
  EXPECT_EQ(file_open(at("\\missing.bin")), 0);
  int w = file_open(at("\\out.txt"), OpenMode::write);
  EXPECT_TRUE(file_write_text(w, "√a"_gbk));
  file_close_all();
  EXPECT_EQ(read_file(dir.path() / "out.txt"), "\xA1\xCC" "a");
}

// A case-only rename: the any-case lookup of the new name finds the file
// itself, which is then renamed as written; another file is never replaced.
TEST_F(FilesTest, RenameToOtherLetterCaseOnly) {
  write_file(dir.path() / "abc.mp3", "A");
  write_file(dir.path() / "other.mp3", "O");
  EXPECT_TRUE(file_rename(at("\\abc.mp3"), at("\\ABC.mp3")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "abc.mp3"));
  EXPECT_EQ(read_file(dir.path() / "ABC.mp3"), "A");
  EXPECT_FALSE(file_rename(at("\\ABC.mp3"), at("\\ABC.mp3")));  // nothing to change
  EXPECT_FALSE(file_rename(at("\\ABC.mp3"), at("\\Other.mp3")));
  EXPECT_EQ(read_file(dir.path() / "other.mp3"), "O");
  EXPECT_TRUE(file_rename(at("\\abc.MP3"), at("\\Abc.mp3")));  // the source found in any case too
  EXPECT_EQ(read_file(dir.path() / "Abc.mp3"), "A");
}

// Names left in GBK on disk (unzip of a Windows archive) read as GB18030.
TEST_F(FilesTest, GbkNamesOnDiskAreFilesLikeAnyOther) {
  const std::string zhencheng = ("真誠.mp3"_gbk).gbk();  // D5 E6 D5 5C: a 5C trail byte
  const std::string sun = ("ABC小太阳.mp3"_gbk).gbk();
  ASSERT_FALSE(is_valid_utf8(zhencheng));
  write_file(dir.path() / "歌曲" / zhencheng, "Z");
  write_file(dir.path() / "歌曲" / sun, "S");
  write_file(dir.path() / "歌曲" / "月亮.mp3", "M");
  EXPECT_EQ(file_find(at("\\歌曲\\*.MP3")), "ABC小太阳.mp3"_gbk);
  EXPECT_EQ(file_find_next(), "月亮.mp3"_gbk);
  EXPECT_EQ(file_find_next(), "真誠.mp3"_gbk);
  EXPECT_EQ(file_find_next(), Text{});
  file_find_end();

  EXPECT_TRUE(file_exists(at("\\歌曲\\真誠.mp3")));
  EXPECT_EQ(file_read_all(at("\\歌曲\\真誠.mp3")), "Z");
  EXPECT_EQ(file_read_all(at("\\歌曲\\abc小太阳.MP3")), "S");  // any ASCII case
  EXPECT_EQ(file_size(at("\\歌曲\\真誠.mp3")), 1);
  EXPECT_EQ(text_from_native((dir.path() / "歌曲" / zhencheng).string()),
            root + "/歌曲/真誠.mp3"_gbk);

  // A rename writes the new name in UTF-8, a case-only one too.
  EXPECT_TRUE(file_rename(at("\\歌曲\\真誠.mp3"), at("\\歌曲\\真诚.mp3")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "歌曲" / zhencheng));
  EXPECT_EQ(read_file(dir.path() / "歌曲" / "真诚.mp3"), "Z");
  EXPECT_TRUE(file_rename(at("\\歌曲\\ABC小太阳.mp3"), at("\\歌曲\\abc小太阳.mp3")));
  EXPECT_EQ(read_file(dir.path() / "歌曲" / "abc小太阳.mp3"), "S");

  write_file(dir.path() / "歌曲" / zhencheng, "Z2");
  EXPECT_TRUE(file_copy(at("\\歌曲\\真誠.mp3"), at("\\copy.mp3")));
  EXPECT_EQ(read_file(dir.path() / "copy.mp3"), "Z2");
  EXPECT_TRUE(file_move(at("\\copy.mp3"), at("\\歌曲\\謀略.mp3")));
  EXPECT_EQ(read_file(dir.path() / "歌曲" / "謀略.mp3"), "Z2");  // written in UTF-8
  EXPECT_TRUE(file_delete(at("\\歌曲\\真誠.mp3")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "歌曲" / zhencheng));

  // A folder named in GBK.
  const std::string folder = ("誠品"_gbk).gbk();
  write_file(dir.path() / folder / "a.mp3", "F");
  EXPECT_TRUE(folder_exists(at("\\誠品")));
  EXPECT_EQ(file_read_all(at("\\誠品\\a.mp3")), "F");
  EXPECT_EQ(file_find(at("\\誠品\\*.mp3")), "a.mp3"_gbk);
  file_find_end();
}

TEST(BareNames, OnlyNamesInsideTheFolder) {
  struct Case {
    std::string gbk;
    bool bare;
  };
  const std::vector<Case> cases = {
      {"song.mp3", true},
      {("真誠"_gbk).gbk(), true},  // D5 5C: the 5C is part of a character
      {("謀略.mp3"_gbk).gbk(), true},
      {("小太阳"_gbk).gbk(), true},
      {"Wait...", true},
      {"..mp3", true},
      {"", false},
      {".", false},
      {"..", false},
      {"..\\x", false},
      {"../x", false},
      {"a\\b", false},
      {"a/b", false},
      {"C:x", false},
      {"a\tb", false},
      {"a\nb", false},
      {"a\x7f", false},
      {std::string("a\0b", 3), false},
      {"\xD5\x0A", false},  // a lead byte without its trail, then a line feed
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_bare_name(Text::from_gbk(c.gbk)), c.bare) << Text::from_gbk(c.gbk);
}

TEST(ProgramDir, OverridableAndWithoutTrailingSeparator) {
  Text real = program_dir();
  ASSERT_FALSE(real.empty());
  EXPECT_NE(real.gbk().back(), '/');
  set_program_dir("/tmp/hall"_gbk);
  EXPECT_EQ(program_dir(), "/tmp/hall"_gbk);
  set_program_dir(Text{});
  EXPECT_EQ(program_dir(), real);
}

}  // namespace
}  // namespace hall
