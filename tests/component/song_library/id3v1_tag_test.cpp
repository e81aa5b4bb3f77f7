// The artist and album of an MP3 file's ID3v1 tag.
#include <gtest/gtest.h>

#include "server/songs/id3v1_tag.h"
#include "song_folder_fixture.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {
namespace {

// One table row: the bytes written as song.mp3, whether a tag must be found, and the artist and
// album expected when it is.
struct TagCase {
  const char* what;
  Bytes content;
  bool found;
  const char* artist;  // UTF-8
  const char* album;
};

TEST(Id3v1Tag, ReadsArtistAndAlbumFromTheLast128Bytes) {
  // tagged_song puts 300 bytes before a block of 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, so
  // substr(300) leaves that block alone.
  Bytes exactly_tag = tagged_song("Solo").substr(300);
  // Two leading blanks, then three zero bytes and junk: the expected artist is the text before the
  // first zero, with the blanks trimmed.
  Bytes zeros_inside = Bytes("  Singer") + Bytes(3, '\0') + "junk";
  const TagCase cases[] = {
      {"plain tag", tagged_song("Singer", "Album"), true, "Singer", "Album"},
      {"lower-case marker", tagged_song("Singer", "", "tag"), true, "Singer", ""},
      {"mixed-case marker", tagged_song("Singer", "", "TaG"), true, "Singer", ""},
      {"blanks around, zero bytes after", tagged_song(zeros_inside), true, "Singer", ""},
      {"spaces only", tagged_song(Bytes(30, ' '), "  "), true, "", ""},
      {"GBK artist", tagged_song("儿歌"_gbk.gbk(), "演示歌曲"_gbk.gbk()), true, "儿歌", "演示歌曲"},
      {"artist fills its 30 bytes", tagged_song(Bytes(30, 'x')), true, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", ""},
      {"file of exactly the tag", exactly_tag, true, "Solo", ""},
      {"no marker", tagged_song("Singer", "", "ID3"), false, "", ""},
      {"tag not at the very end", tagged_song("Singer") + "x", false, "", ""},
      {"100-byte file", Bytes(100, 'T'), false, "", ""},
      {"127 bytes of a tag", exactly_tag.substr(1), false, "", ""},
      {"empty file", "", false, "", ""},
  };
  TempDir dir;
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case overwrites the same file, so one directory serves the whole table.
    write_file(dir.path() / "song.mp3", c.content);
    auto tag = read_id3v1_tag(Text::from_utf8(dir.file("song.mp3")));
    ASSERT_EQ(tag.has_value(), c.found);
    if (!tag) continue;
    EXPECT_EQ(tag->artist, Text::from_utf8(c.artist));
    EXPECT_EQ(tag->album, Text::from_utf8(c.album));
  }
  // A file that does not exist yields no tag rather than an error.
  EXPECT_FALSE(read_id3v1_tag(Text::from_utf8(dir.file("missing.mp3"))));
}

}  // namespace
}  // namespace hall::testing
