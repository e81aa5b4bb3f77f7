#include "shared/hall_message.h"

#include <gtest/gtest.h>

#include "shared/tick_list.h"

namespace hall {
namespace {

TEST(MatchTag, WidthDecidesWhatMayFollow) {
  struct Case { Bytes arrival; Text tag; size_t width; bool match; } cases[] = {
      {"机"_gbk.gbk(), "机名"_gbk, 4, false},                       // shorter than the tag
      {"机名kl1"_gbk.gbk(), "机名"_gbk, 4, true},                   // anything may follow
      {"呼叫服务员"_gbk.gbk(), "呼叫服务员"_gbk, 12, true},         // exactly the tag
      {"呼叫服务员"_gbk.gbk() + "x", "呼叫服务员"_gbk, 12, false},  // one byte more
      {"申请成功!"_gbk.gbk(), "申请成功"_gbk, 8, true},
      {"隐藏10"_gbk.gbk(), "隐藏"_gbk, 4, true},
      {"", "隐藏"_gbk, 4, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(match_tag(c.arrival, c.tag, c.width), c.match) << Text::from_gbk(c.arrival);
}

TEST(MatchTag, PayloadStartsAfterTheTagsOwnLength) {
  Bytes m = "隐藏10"_gbk.gbk();
  EXPECT_EQ(message_text_payload(m, "隐藏"_gbk), "10"_gbk);
  EXPECT_EQ(message_payload(m, 100), Bytes{});
  EXPECT_EQ(make_message("标题来了"_gbk, "网吧"_gbk), "标题来了网吧"_gbk.gbk());
}

TEST(TickList, WriteAndReadBack) {
  Text list = tick_list_write({"a"_gbk, Text{}, "b"_gbk});
  EXPECT_EQ(list, "√a√√b"_gbk);
  std::vector<Text> back = tick_list_read(list);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], "a"_gbk);
  EXPECT_EQ(back[1], Text{});
  EXPECT_EQ(back[2], "b"_gbk);
  EXPECT_TRUE(tick_list_read(Text{}).empty());
  EXPECT_TRUE(tick_list_write({}).empty());
}

TEST(TickList, DedicationComboKeepsTheEmptyFirstItem) {
  std::vector<Text> items = tick_list_pieces(tick_list_write({"pc1"_gbk, "pc2"_gbk}));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], Text{});
  EXPECT_EQ(items[1], "pc1"_gbk);
  EXPECT_EQ(items[2], "pc2"_gbk);
}

// "√" is A1 CC: in 小太阳 (D0 A1 | CC AB), 小甜甜, 选题 and 病态 those bytes
// straddle two characters, and no reader may take them for a separator.
TEST(TickList, HardTitlesReadBackWhole) {
  const std::vector<Text> titles = {"小太阳"_gbk, "小甜甜"_gbk, "选题"_gbk,
                                    "病态"_gbk,   "真誠"_gbk,   "謀略"_gbk};
  Text list = tick_list_write(titles);
  EXPECT_EQ(tick_list_read(list), titles);
  std::vector<Text> pieces = tick_list_pieces(list);
  ASSERT_EQ(pieces.size(), titles.size() + 1);
  EXPECT_EQ(pieces[0], Text{});
  // A song request's fields: name, target and the empty tail.
  EXPECT_EQ(tick_list_pieces("小太阳√病态√"_gbk),
            (std::vector<Text>{"小太阳"_gbk, "病态"_gbk, Text{}}));
  EXPECT_EQ(tick_list_pieces("小太阳√√"_gbk), (std::vector<Text>{"小太阳"_gbk, Text{}, Text{}}));
}

}  // namespace
}  // namespace hall
