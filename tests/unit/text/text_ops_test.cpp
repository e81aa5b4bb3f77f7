/*
 * Checks Text, which holds GBK bytes, and the helpers around it. Cuts and positions count bytes
 * and start at 1, with 0 meaning not found. Searching, splitting, replacing and prefix and suffix
 * tests match only on whole characters. Because of that, a separator's bytes that straddle two
 * characters, or a trail byte equal to an ASCII one, are never taken for a match. It also covers
 * number parsing and formatting, seeded random integers and clamped byte cuts.
 */
#include "platform/text/text_ops.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace hall {
namespace {

TEST(GbkText, LiteralIsGbkBytesAndRoundTripsToUtf8) {
  Text t = "√呼叫"_gbk;
  // √, 呼 and 叫 take two bytes each, six in all.
  EXPECT_EQ(t.gbk(), "\xA1\xCC\xBA\xF4\xBD\xD0");
  EXPECT_EQ(t.to_utf8(), "√呼叫");
  // Five double-byte characters make 10 bytes.
  EXPECT_EQ(text_byte_length("呼叫服务员"_gbk), 10u);
}

TEST(GbkText, InvalidBytesNeverStopAConversion) {
  // A lone lead byte at the end and a stray byte become '?'.
  EXPECT_EQ(gbk_to_utf8("ab\x81"), "ab?");
  EXPECT_EQ(utf8_to_gbk("a\xFFz"), "a?z");
}

TEST(TextOps, CutsCountBytes) {
  Text t = "kl机132"_gbk;  // k l [2 bytes] 1 3 2
  // The 4 bytes are k, l and both bytes of 机.
  EXPECT_EQ(text_left(t, 4), "kl机"_gbk);
  EXPECT_EQ(text_right(t, 3), "132"_gbk);
  // Start 3 is 机's lead byte and length 2 covers its trail.
  EXPECT_EQ(text_mid(t, 3, 2), "机"_gbk);
  // A length past the end is cut back to the end: bytes 5 through 7.
  EXPECT_EQ(text_mid(t, 5, 100), "132"_gbk);
  EXPECT_EQ(text_left(t, -1), Text{});
  EXPECT_EQ(text_left(t, 100), t);
  EXPECT_EQ(text_mid(t, 100, 2), Text{});
}

TEST(TextOps, FindIsOneBasedAndZeroWhenAbsent) {
  Text t = "a.mp3.mp3"_gbk;
  // The first ".mp3" starts at byte 2; searching from byte 3 skips it and finds the second at 6.
  EXPECT_EQ(text_find(t, ".mp3"_gbk), 2u);
  EXPECT_EQ(text_find(t, ".mp3"_gbk, 3), 6u);
  EXPECT_EQ(text_find_last(t, ".mp3"_gbk), 6u);
  EXPECT_EQ(text_find(t, "x"_gbk), 0u);
  // An empty pattern counts as absent.
  EXPECT_EQ(text_find_last(t, Text{}), 0u);
}

TEST(TextOps, ReplaceEveryOccurrenceIgnoringAsciiCase) {
  // ".MP3" is removed too, since ASCII case is ignored.
  EXPECT_EQ(text_replace("Song.MP3 x.mp3"_gbk, ".mp3"_gbk, ""_gbk), "Song x"_gbk);
  // Each of the three 'a's becomes "bb", giving six 'b's.
  EXPECT_EQ(text_replace("aaa"_gbk, "a"_gbk, "bb"_gbk), "bbbbbb"_gbk);
  EXPECT_EQ(text_replace("abc"_gbk, ""_gbk, "x"_gbk), "abc"_gbk);
}

TEST(TextOps, SplitKeepsTheEmptyFirstPiece) {
  auto pieces = text_split("√a√√b"_gbk, "√"_gbk);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], Text{});
  EXPECT_EQ(pieces[1], "a"_gbk);
  EXPECT_EQ(pieces[2], Text{});
  EXPECT_EQ(pieces[3], "b"_gbk);
  // Empty text splits into no pieces rather than one empty piece; text without the separator stays
  // one piece.
  EXPECT_TRUE(text_split(Text{}, "√"_gbk).empty());
  EXPECT_EQ(text_split("ab"_gbk, "√"_gbk).size(), 1u);
}

TEST(TextOps, CaseChangesOnlyAsciiLettersNeverTrailBytes) {
  // 0xD2 0x61 and 0x81 0x5A are double-byte characters whose trail bytes
  // look like 'a' and 'Z'.
  Text t = Text::from_gbk("Ab\xD2\x61z\x81\x5A");
  EXPECT_EQ(text_upper(t).gbk(), "AB\xD2\x61Z\x81\x5A");
  EXPECT_EQ(text_lower(t).gbk(), "ab\xD2\x61z\x81\x5A");
}

TEST(TextOps, TrimAndRepeat) {
  // The two-byte sequence in the input is trimmed along with the ASCII whitespace around it.
  EXPECT_EQ(text_trim(Text::from_gbk(" \t\xA1\xA1 Singer \r\n")), "Singer"_gbk);
  EXPECT_EQ(text_trim("   "_gbk), Text{});
  EXPECT_EQ(text_repeat("0"_gbk, 3), "000"_gbk);
  // A negative count gives empty text.
  EXPECT_EQ(text_repeat("0"_gbk, -2), Text{});
}

// Real titles: "√" (A1 CC) straddles two characters in the first four,
// "\\" (5C) is the trail byte of 誠 and 謀.
struct HardTitle {
  const char* utf8;
  const char* gbk;
};
const HardTitle kHardTitles[] = {
    {"小太阳", "\xD0\xA1\xCC\xAB\xD1\xF4"}, {"小甜甜", "\xD0\xA1\xCC\xF0\xCC\xF0"},
    {"选题", "\xD1\xA1\xCC\xE2"},           {"病态", "\xB2\xA1\xCC\xAC"},
    {"真誠", "\xD5\xE6\xD5\x5C"},           {"謀略", "\xD6\x5C\xC2\xD4"},
};

TEST(CharacterAware, TheTableHoldsTheBytesItSays) {
  // Converting each UTF-8 title must give exactly the listed GBK bytes, so the later tests use the
  // bytes they claim.
  for (const HardTitle& t : kHardTitles) EXPECT_EQ(Text::from_utf8(t.utf8).gbk(), t.gbk) << t.utf8;
}

TEST(CharacterAware, CharSizes) {
  // gbk_char_size gives the byte size of the character at the given offset. Sequences that are
  // incomplete or malformed fall back to 1, and an offset at the end gives 0.
  EXPECT_EQ(gbk_char_size("a", 0), 1u);
  EXPECT_EQ(gbk_char_size("\xD0\xA1", 0), 2u);
  EXPECT_EQ(gbk_char_size("\xD5\x5C", 0), 2u);          // 誠
  EXPECT_EQ(gbk_char_size("\x81\x30\x81\x30", 0), 4u);  // GB18030 four bytes
  EXPECT_EQ(gbk_char_size("\x81\x30\x81", 0), 1u);      // cut short
  EXPECT_EQ(gbk_char_size("\x81\x0A", 0), 1u);          // no trail
  EXPECT_EQ(gbk_char_size("\xD0", 0), 1u);              // lone lead at the end
  EXPECT_EQ(gbk_char_size("\x80", 0), 1u);
  EXPECT_EQ(gbk_char_size("a", 1), 0u);
}

TEST(CharacterAware, SearchesNeverMatchAcrossOrInsideACharacter) {
  const Text tick = "√"_gbk, backslash = "\\"_gbk;
  for (const HardTitle& t : kHardTitles) {
    SCOPED_TRACE(t.utf8);
    Text title = Text::from_utf8(t.utf8);
    EXPECT_EQ(text_find(title, tick), 0u);
    EXPECT_EQ(text_find(title, backslash), 0u);
    EXPECT_EQ(text_find_last(title, tick), 0u);
    EXPECT_EQ(text_find_last(title, backslash), 0u);
    EXPECT_EQ(text_replace(title, tick, "x"_gbk), title);
    EXPECT_EQ(text_replace(title, backslash, "/"_gbk), title);
    EXPECT_EQ(text_split(title, tick), std::vector<Text>{title});
    EXPECT_FALSE(text_ends_with(title, backslash));
    // Whole characters are found where they stand.
    Text path = "C:\\歌\\"_gbk + title + ".mp3"_gbk;
    // Bytes: C, colon, backslash at 3, 歌 at 4 and 5, backslash at 6. The title's 5C trail bytes
    // are never taken, so 6 is the last.
    EXPECT_EQ(text_find_last(path, backslash), 6u);
    EXPECT_EQ(text_right(path, long(path.size() - 6)), title + ".mp3"_gbk);
    // Start 2 is the first tick's trail byte, so the search moves on to the next character and
    // finds the closing tick after the title.
    EXPECT_EQ(text_find(tick + title + tick, tick, 2), 3 + title.size());
  }
  // 鹛 (CC F0) is the trail of 甜 and the lead of the next 甜; 嬲 (E6 D5)
  // the trail of 真 and the lead of 誠.
  EXPECT_EQ(text_find("小甜甜"_gbk, "鹛"_gbk), 0u);
  EXPECT_EQ(text_find("真誠"_gbk, "嬲"_gbk), 0u);
  // 小 is bytes 1-2, then 甜 at 3-4 and 5-6.
  EXPECT_EQ(text_find("小甜甜"_gbk, "甜"_gbk), 3u);
  EXPECT_EQ(text_find("小甜甜"_gbk, "甜"_gbk, 4), 5u);  // from inside a character: the next one
  EXPECT_EQ(text_find_last("小甜甜"_gbk, "甜"_gbk), 5u);
  // Matches may overlap: "aa" last starts at byte 2 of "aaa".
  EXPECT_EQ(text_find_last("aaa"_gbk, "aa"_gbk), 2u);
}

TEST(CharacterAware, SplitTakesTheTickOnlyAtABoundary) {
  Text list;
  std::vector<Text> want{Text{}};
  for (const HardTitle& t : kHardTitles) {
    list += "√"_gbk + Text::from_utf8(t.utf8);
    want.push_back(Text::from_utf8(t.utf8));
  }
  EXPECT_EQ(text_split(list, "√"_gbk), want);
  // A trailing separator yields a trailing empty piece, and two adjacent ones an empty piece
  // between them.
  EXPECT_EQ(text_split("小太阳√√病态√"_gbk, "√"_gbk),
            (std::vector<Text>{"小太阳"_gbk, Text{}, "病态"_gbk, Text{}}));
}

TEST(CharacterAware, StartsAndEndsWithWholeCharacters) {
  EXPECT_TRUE(text_ends_with("C:\\歌曲\\"_gbk, "\\"_gbk));
  EXPECT_FALSE(text_ends_with("C:\\真誠"_gbk, "\\"_gbk));
  EXPECT_TRUE(text_ends_with("真誠.mp3"_gbk, ".mp3"_gbk));
  EXPECT_TRUE(text_ends_with("ab"_gbk, Text{}));
  EXPECT_FALSE(text_ends_with("b"_gbk, "ab"_gbk));
  EXPECT_TRUE(text_starts_with("√小太阳"_gbk, "√"_gbk));
  // A lone lead byte is half a character, so it is no prefix even though the bytes match.
  EXPECT_FALSE(text_starts_with("小太阳"_gbk, Text::from_gbk("\xD0")));  // half a character
  EXPECT_FALSE(text_ends_with("小"_gbk, Text::from_gbk("\xA1")));
}

TEST(CharacterAware, ReplaceIgnoresAsciiCaseOfWholeCharactersOnly) {
  // D2 61: a character whose trail byte looks like 'a'.
  Text t = Text::from_gbk(
      "A\xD2\x61"
      "a");
  // Only the standalone 'A' and 'a' are replaced; the 61 inside the character is left as it is.
  EXPECT_EQ(text_replace(t, "a"_gbk, "-"_gbk).gbk(), "-\xD2\x61-");
}

TEST(Numbers, ToIntReadsLeadingDigits) {
  struct Case { const char* in; long long out; } cases[] = {
      {"", 0}, {"abc", 0}, {"4", 4}, {"4 ", 4}, {" 4", 4}, {"05", 5}, {"12ab", 12},
      {"-3", -3}, {"2 3", 2}, {"+7", 7}, {"99999999999999999999999", INT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(to_int(Text::from_gbk(c.in)), c.out) << c.in;
}

TEST(Numbers, ToNumberAndToText) {
  EXPECT_DOUBLE_EQ(to_number("12.50"_gbk), 12.5);
  // Like to_int, it reads the leading number and ignores what follows, so "3元" gives 3.
  EXPECT_DOUBLE_EQ(to_number("3元"_gbk), 3);
  EXPECT_DOUBLE_EQ(to_number("x"_gbk), 0);
  EXPECT_EQ(to_text(12.5), "12.5"_gbk);
  EXPECT_EQ(to_text(3.0), "3"_gbk);
  EXPECT_EQ(to_text(2.5 * 3), "7.5"_gbk);
  // The sum prints as 0.3, not with the binary error's extra digits.
  EXPECT_EQ(to_text(0.1 + 0.2), "0.3"_gbk);
  EXPECT_EQ(to_text(-7LL), "-7"_gbk);
  // 2.5 rounds up to 3, and floor takes -0.5 down to -1.
  EXPECT_EQ(num_round(2.5), 3);
  EXPECT_EQ(num_floor(-0.5), -1);
}

TEST(Numbers, RandomIntIncludesBothBounds) {
  // A fixed seed makes the 200 draws repeat on every run.
  random_seed(7);
  bool lo = false, hi = false;
  for (int i = 0; i < 200; ++i) {
    long long v = random_int(1, 3);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 3);
    lo |= v == 1;
    hi |= v == 3;
  }
  EXPECT_TRUE(lo && hi);
}

TEST(Bytes, CutsAreClamped) {
  Bytes b = "\x01\x02\x03";
  EXPECT_EQ(bytes_left(b, 2), "\x01\x02");
  EXPECT_EQ(bytes_right(b, 5), b);
  // bytes_mid also starts at 1: start 2, length 1 is the second byte.
  EXPECT_EQ(bytes_mid(b, 2, 1), "\x02");
  EXPECT_EQ(bytes_length(b), 3u);
}

}  // namespace
}  // namespace hall
