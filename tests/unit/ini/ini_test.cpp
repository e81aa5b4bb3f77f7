/*
 * Tests ini_read and ini_write on GBK text in a config.ini inside a temporary folder. A missing
 * file, section or key reads as empty. Section and key names match in any ASCII case, while values
 * keep their trailing spaces. A write replaces only the matching line, keeps the other lines and
 * the file's line endings, and adds missing keys, sections or files. Writing an existing file that
 * cannot be read fails and changes nothing.
 */
#include "platform/ini/ini.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace hall {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

class IniTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Each test gets its own TempDir, and config.ini does not exist until a test writes it.
  Text file = Text::from_utf8(dir.file("config.ini"));
};

TEST_F(IniTest, MissingFileSectionOrKeyReadsEmpty) {
  // No file at all reads as empty Text, the same as a missing section or key.
  EXPECT_EQ(ini_read(file, "config"_gbk, "plan"_gbk), Text{});
  write_file(dir.file("config.ini"), "[config]\nplan=1\n");
  EXPECT_EQ(ini_read(file, "time"_gbk, "1"_gbk), Text{});
  EXPECT_EQ(ini_read(file, "config"_gbk, "port"_gbk), Text{});
}

TEST_F(IniTest, NamesMatchInAnyCaseAndValuesStayAsWritten) {
  // The spaces around " SKIN " do not stop it matching "skin". "broken line" has no '=' and does
  // not hide the [bt] section after it.
  write_file(dir.file("config.ini"),
             "; comment\r\n[Config]\r\n SKIN =SKOH\r\nplan=2 \r\nbroken line\r\n[bt]\r\nbt=" +
                 "网吧 标题"_gbk.gbk() + "\r\n");
  EXPECT_EQ(ini_read(file, "config"_gbk, "skin"_gbk), "SKOH"_gbk);
  EXPECT_EQ(ini_read(file, "CONFIG"_gbk, "Plan"_gbk), "2 "_gbk);  // kept as written
  EXPECT_EQ(ini_read(file, "bt"_gbk, "bt"_gbk), "网吧 标题"_gbk);
}

// 誡 is D5 5D: its trail byte is the byte of "]".
TEST_F(IniTest, SectionNameEndsAtAWholeClosingBracket) {
  // A scan that stopped at the first 0x5D byte would cut the name inside its first character.
  // Reading "k" back proves the closing bracket is found on a character boundary.
  write_file(dir.file("config.ini"), "[" + "誡律"_gbk.gbk() + "]\nk=v\n");
  EXPECT_EQ(ini_read(file, "誡律"_gbk, "k"_gbk), "v"_gbk);
}

TEST_F(IniTest, WriteChangesOnlyThatLine) {
  const std::string before = "; keep me\n[shengyin]\ndt=50\nhj=40\n\n[config]\nport=8899\n";
  write_file(dir.file("config.ini"), before);
  // The match is in any case: the key is rewritten with the spelling passed ("DT"), while the
  // section header keeps its own spelling. The comment, the blank line and the other section are
  // left as they were.
  ASSERT_TRUE(ini_write(file, "SHENGYIN"_gbk, "DT"_gbk, "75"_gbk));
  EXPECT_EQ(read_file(dir.file("config.ini")),
            "; keep me\n[shengyin]\nDT=75\nhj=40\n\n[config]\nport=8899\n");
}

TEST_F(IniTest, WriteAddsKeyToItsSectionAndCreatesSectionAndFile) {
  // A missing file is created holding just the new section and key, with LF endings.
  ASSERT_TRUE(ini_write(file, "time"_gbk, "00"_gbk, "1"_gbk));
  EXPECT_EQ(read_file(dir.file("config.ini")), "[time]\n00=1\n");
  ASSERT_TRUE(ini_write(file, "bt"_gbk, "bt"_gbk, "标题"_gbk));
  // A new key in an existing section goes at that section's end, before [bt], not at the end of
  // the file.
  ASSERT_TRUE(ini_write(file, "time"_gbk, "1"_gbk, "0"_gbk));
  EXPECT_EQ(read_file(dir.file("config.ini")), "[time]\n00=1\n1=0\n[bt]\nbt=" + "标题"_gbk.gbk() + "\n");
  EXPECT_EQ(ini_read(file, "bt"_gbk, "bt"_gbk), "标题"_gbk);
  EXPECT_EQ(ini_read(file, "time"_gbk, "00"_gbk), "1"_gbk);
  // A key must match whole: "0" is not a prefix match for "00".
  EXPECT_EQ(ini_read(file, "time"_gbk, "0"_gbk), Text{});  // "00" is its own key
}

TEST_F(IniTest, CrlfFilesStayCrlf) {
  write_file(dir.file("client.ini"), "[config]\r\nserverip=1.2.3.4\r\n");
  Text f = Text::from_utf8(dir.file("client.ini"));
  ASSERT_TRUE(ini_write(f, "config"_gbk, "skin"_gbk, "ouframe"_gbk));
  // The added line ends in CRLF, like the lines already in the file.
  EXPECT_EQ(read_file(dir.file("client.ini")), "[config]\r\nserverip=1.2.3.4\r\nskin=ouframe\r\n");
}

// A file that is there but cannot be read at the moment of a write (a
// symbolic-link loop fails for every user, root too): writing it from
// nothing would cut it down to the one key.
TEST_F(IniTest, WriteToAFileThatCannotBeReadChangesNothingAndFails) {
  namespace fs = std::filesystem;
  write_file(dir.file("real.ini"), "[config]\ndbpass=abcdef\nport=7987\n");
  // A link that points to itself cannot be opened. The write must fail and leave the link in place
  // rather than replace it with a new one-key file.
  fs::create_symlink("loop.ini", dir.file("loop.ini"));
  Text loop = Text::from_utf8(dir.file("loop.ini"));
  EXPECT_FALSE(ini_write(loop, "config"_gbk, "skin"_gbk, "skoh"_gbk));
  EXPECT_TRUE(fs::is_symlink(dir.file("loop.ini")));
  EXPECT_EQ(fs::read_symlink(dir.file("loop.ini")), "loop.ini");

  // Unreadable by its mode: only an ordinary user is stopped by that.
  if (geteuid() != 0) {
    // Root ignores mode bits, so this check runs only for another user.
    fs::permissions(dir.file("real.ini"), fs::perms::none);
    EXPECT_FALSE(ini_write(Text::from_utf8(dir.file("real.ini")), "config"_gbk, "skin"_gbk, "skoh"_gbk));
    // Read permission is restored so read_file can check that the old content is intact.
    fs::permissions(dir.file("real.ini"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_file(dir.file("real.ini")), "[config]\ndbpass=abcdef\nport=7987\n");
  }
}

TEST_F(IniTest, UnwritableFileIsAClearFailure) {
  // Missing parent folders are not created, so the write returns false.
  Text f = Text::from_utf8(dir.file("no/such/folder/x.ini"));
  EXPECT_FALSE(ini_write(f, "a"_gbk, "b"_gbk, "c"_gbk));
}

}  // namespace
}  // namespace hall
