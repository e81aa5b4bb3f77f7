#include "server/voice/name_clips.h"

#include <gtest/gtest.h>

#include "platform/text/text_ops.h"

namespace hall {
namespace {

// "k 区 1 百" for the clips, "nothing" for nothing to say, "none" for an
// empty list; a silent slot shows as "_".
std::string said(const NameClips& clips) {
  if (!clips) return "nothing";
  if (clips->empty()) return "none";
  std::string out;
  for (const ClipStep& s : *clips) {
    if (!out.empty()) out += ' ';
    out += s.clip.empty() ? "_" : text_replace(s.clip, ".wav"_gbk, Text{}).to_utf8();
  }
  return out;
}

struct Example {
  const char* name;
  const char* scheme1;
  const char* scheme2;
  const char* scheme3;
};

TEST(ComposeNameClips, WorkedExamples) {
  const Example examples[] = {
      {"kl132", "k l 1 3 2", "1 百 3 十 2", "k 区 1 百 3 十 2"},
      {"KL132", "K L 1 3 2", "1 百 3 十 2", "k 区 1 百 3 十 2"},
      {"pc105", "p c 1 0 5", "1 百 0 5", "p 区 1 百 0 5"},
      {"a110", "a 1 1 0", "1 百 1 十", "a 区 1 百 1 十"},
      {"x100", "x 1 0 0", "1 百", "x 区 1 百"},
      {"c010", "c 0 1 0", "1 十", "c 区 1 十"},
      {"b001", "b 0 0 1", "1", "b 区 1"},
      {"k12", "k 1 2", "1 十 2", "k 区 1 十 2"},
      {"k05", "k 0 5", "5", "k 区 5"},
      {"k00", "k 0 0", "none", "k 区"},
      {"pc7", "p c 7", "7", "p 区 7"},
      {"pc0", "p c 0", "nothing", "nothing"},
      {"5pc", "5 p c", "5", "5"},
      {"PC-1234", "P C - 1 2 3 4", "nothing", "nothing"},
      {"abc", "a b c", "nothing", "nothing"},
      {"", "nothing", "nothing", "nothing"},
      {"000", "0 0 0", "none", "none"},
      {"a1b2c3", "a 1 b 2 c 3", "1 百 2 十 3", "a 区 1 百 2 十 3"},
      // A Chinese first byte: two silent slots in scheme 1, scheme 2 for scheme 3.
      {"机12", "_ _ 1 2", "1 十 2", "1 十 2"},
  };
  for (const Example& e : examples) {
    Text name = Text::from_utf8(e.name);
    EXPECT_EQ(said(compose_name_clips(name, AnnouncementScheme::by_byte)), e.scheme1) << e.name;
    EXPECT_EQ(said(compose_name_clips(name, AnnouncementScheme::as_number)), e.scheme2) << e.name;
    EXPECT_EQ(said(compose_name_clips(name, AnnouncementScheme::zone_and_number)), e.scheme3)
        << e.name;
  }
}

TEST(ComposeNameClips, WaitsAre400AndZone500) {
  auto clips = compose_name_clips("k12"_gbk, AnnouncementScheme::zone_and_number);
  ASSERT_TRUE(clips);
  std::vector<int> waits;
  for (const ClipStep& s : *clips) waits.push_back(s.wait_ms);
  EXPECT_EQ(waits, (std::vector<int>{400, 500, 400, 400, 400}));
}

TEST(ComposeNameClips, BytesThatCannotNameAFileStaySilent) {
  auto clips = compose_name_clips(Text::from_gbk("a/..\\\x01"), AnnouncementScheme::by_byte);
  ASSERT_TRUE(clips);
  EXPECT_EQ(said(clips), "a _ _ _ _ _");
  for (const ClipStep& s : *clips) EXPECT_EQ(s.wait_ms, 400);
}

// Scheme 1 speaks one clip per byte, so a name past any computer name's
// length would hold the hall for minutes: nothing is said. Schemes 2 and 3
// speak at most a handful of clips whatever the length.
TEST(ComposeNameClips, OnlyByteByByteRefusesOverlongNames) {
  Text longest = text_repeat("a"_gbk, 62) + "1"_gbk;  // 63 bytes
  EXPECT_TRUE(compose_name_clips(longest, AnnouncementScheme::by_byte));
  EXPECT_FALSE(compose_name_clips(longest + "b"_gbk, AnnouncementScheme::by_byte));

  Text host = "k"_gbk + text_repeat("a"_gbk, 60) + "132"_gbk;  // 64 bytes
  EXPECT_EQ(said(compose_name_clips(host, AnnouncementScheme::as_number)), "1 百 3 十 2");
  EXPECT_EQ(said(compose_name_clips(host, AnnouncementScheme::zone_and_number)), "k 区 1 百 3 十 2");
  Text huge = "B"_gbk + text_repeat("x"_gbk, 65000) + "07"_gbk;
  EXPECT_EQ(said(compose_name_clips(huge, AnnouncementScheme::as_number)), "7");
  EXPECT_EQ(said(compose_name_clips(huge, AnnouncementScheme::zone_and_number)), "b 区 7");
}

// D2 61 is a character whose trail byte looks like 'a'; 81 30 81 30 a
// four-byte character of GB18030 whose bytes 2 and 4 look like '0'.
TEST(ComposeNameClips, BytesOfAChineseCharacterAreNeverSpoken) {
  EXPECT_EQ(said(compose_name_clips(Text::from_gbk("\xD2\x61"
                                                   "b1"),
                                    AnnouncementScheme::by_byte)),
            "_ _ b 1");
  EXPECT_EQ(said(compose_name_clips(Text::from_gbk("\x81\x30\x81\x30"
                                                   "7"),
                                    AnnouncementScheme::by_byte)),
            "_ _ _ _ 7");
  EXPECT_EQ(name_digits(Text::from_gbk("\x81\x30\x81\x30"
                                       "7")),
            "7"_gbk);
}

TEST(NameDigits, KeepsDigitBytesInOrder) {
  EXPECT_EQ(name_digits("kl132"_gbk), "132"_gbk);
  EXPECT_EQ(name_digits("PC-05"_gbk), "05"_gbk);
  EXPECT_EQ(name_digits("abc"_gbk), Text{});
}

}  // namespace
}  // namespace hall
