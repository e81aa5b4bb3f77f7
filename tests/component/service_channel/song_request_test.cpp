// Song requests: "机名" then "点播歌名", the queue row they leave, the play
// list, and names kept per sender.
#include <gtest/gtest.h>

#include "server/core/console_layout.h"
#include "service_fixture.h"

namespace hall::testing {
namespace {

using SongRequests = ServiceChannelTest;

TEST_F(SongRequests, QueuedRowHoldsNameSongTimeAddressAndTarget) {
  start();
  clock->set_now(DateTime::from_local(2026, 12, 12, 9, 5, 0));
  auto c = client();
  ASSERT_EQ(ask(*c, "机名A01"), "没有点过");
  ASSERT_EQ(ask(*c, "点播歌名月亮√B07√"), "点播成功");
  ASSERT_EQ(win().list("超级列表框1").row_count(), 1);
  EXPECT_EQ(cell("超级列表框1", 0, 0), "A01");
  EXPECT_EQ(cell("超级列表框1", 0, 1), "月亮");
  EXPECT_EQ(cell("超级列表框1", 0, 2), "9时5分");  // no leading zeros
  EXPECT_EQ(cell("超级列表框1", 0, 3), peer_text(*c));
  EXPECT_EQ(cell("超级列表框1", 0, 4), "B07");
  EXPECT_EQ(server().g.request_machine_name, "A01"_gbk);
}

TEST_F(SongRequests, PlayingRowCountsAndIsSelected) {
  start();
  ui::ListView& queue = win().list("超级列表框1");
  auto c = client();
  ASSERT_EQ(ask(*c, "机名A01"), "没有点过");
  EXPECT_EQ(queue.selected_row(), -1);
  ASSERT_EQ(ask(*c, "点播歌名月亮√√"), "点播成功");
  ASSERT_EQ(ask(*c, "机名A02"), "没有点过");
  ASSERT_EQ(ask(*c, "点播歌名星星√√"), "点播成功");
  EXPECT_EQ(ask(*c, "机名A01"), "点过歌曲");  // row 0, the one playing
  EXPECT_EQ(queue.selected_row(), 0);
  EXPECT_EQ(ask(*c, "机名A02"), "点过歌曲");
  EXPECT_EQ(queue.selected_row(), 1);
  EXPECT_EQ(ask(*c, "机名A03"), "没有点过");
  EXPECT_EQ(queue.selected_row(), -1);
}

struct Gate {
  bool refuse_all;
  bool rest_hour;
  bool blacklisted;
  const char* reply;
};

TEST_F(SongRequests, SwitchThenRestHourThenBlacklist) {
  const Gate cases[] = {
      {true, true, true, "不许点歌"},    // the switch is tested first
      {false, true, true, "点歌休息"},   // the rest hour before the blacklist
      {false, false, true, "黑名单"},
      {false, false, false, "点播成功"},
  };
  start();
  win().list("超级列表框3").append_row("Tarnholm"_gbk);
  for (const Gate& g : cases) {
    SCOPED_TRACE(g.reply);
    win().check("选择框1").set_ticked(g.refuse_all);
    // The rest flag follows the box of the current hour within a second.
    win().check(rest_hour_box(hour_of(time_now()))).set_ticked(g.rest_hour);
    clock->advance(1000);
    ASSERT_EQ(server().g.rest_hour_flag, g.rest_hour ? 1 : 0);
    auto c = client();
    ASSERT_EQ(ask(*c, g.blacklisted ? "机名Tarnholm" : "机名A01"), "没有点过");
    EXPECT_EQ(ask(*c, "点播歌名月亮√√"), g.reply);
  }
  EXPECT_EQ(win().list("超级列表框1").row_count(), 1);
}

TEST_F(SongRequests, PlayListStartsWithTheConsoleRow) {
  start();
  ui::ListView& queue = win().list("超级列表框1");
  int row = queue.insert_row(-1, "服务器"_gbk);
  queue.set_cell(row, 1, "开场曲"_gbk);
  queue.set_cell(row, 2, "12时0分"_gbk);
  auto c = client();
  ASSERT_EQ(ask(*c, "机名A01"), "没有点过");
  ASSERT_EQ(ask(*c, "点播歌名月亮√√"), "点播成功");
  EXPECT_EQ(ask(*c, "播放列表"), "播放列表√服务器号机点播的→“开场曲”√A01号机点播的→“月亮”");
}

// "√" is A1 CC. In 小太阳 (D0 A1 | CC AB), 小甜甜, 选题 and 病态 those bytes
// straddle two characters; 真誠 and 謀略 hold 5C, the byte of "\\", as a
// trail byte. The request's fields are split at whole ticks only.
TEST_F(SongRequests, HardTitlesAndTargetsAreQueuedWhole) {
  const char* const titles[] = {"小太阳", "小甜甜", "选题", "病态", "真誠", "謀略"};
  start();
  // Six PCs named alike: one PC has only a few rows in the queue.
  int pc = 2;
  for (const char* t : titles) {
    SCOPED_TRACE(t);
    auto from = client(("127.0.0." + std::to_string(pc++)).c_str());
    ASSERT_EQ(ask(*from, "机名选题"), pc == 3 ? "没有点过" : "点过歌曲");
    ASSERT_EQ(ask(*from, (std::string("点播歌名") + t + "√" + t + "√").c_str()), "点播成功");
  }
  auto c = client();
  ASSERT_EQ(win().list("超级列表框1").row_count(), 6);
  std::string play_list = "播放列表";
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(cell("超级列表框1", row, 0), "选题");
    EXPECT_EQ(cell("超级列表框1", row, 1), titles[row]);
    EXPECT_EQ(cell("超级列表框1", row, 4), titles[row]);
    play_list += std::string("√选题号机点播的→“") + titles[row] + "”";
  }
  EXPECT_EQ(ask(*c, "播放列表"), play_list);
  EXPECT_EQ(ask(*c, "机名选题"), "点过歌曲");
}

// A song name names a file of the song folder only: one with a folder part
// or a control byte is refused like any request while requests are off.
TEST_F(SongRequests, NameWithAFolderPartOrAControlByteIsRefused) {
  start();
  auto c = client();
  ASSERT_EQ(ask(*c, "机名A01"), "没有点过");
  for (const char* name :
       {"..\\上传歌曲\\unreviewed", "../x", "x/y", "C:x", "\\x", "..", ".", "a\tb",
        "a\x1f"
        "b"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ask(*c, (std::string("点播歌名") + name + "√√").c_str()), "不许点歌");
  }
  EXPECT_EQ(win().list("超级列表框1").row_count(), 0);
  // Dots inside a name are no folder part.
  EXPECT_EQ(ask(*c, "点播歌名Wait...√√"), "点播成功");
  EXPECT_EQ(cell("超级列表框1", 0, 1), "Wait...");
}

TEST_F(SongRequests, MalformedRequestIsDroppedUnanswered) {
  start();
  auto c = client();
  ASSERT_EQ(ask(*c, "机名A01"), "没有点过");
  EXPECT_EQ(ask(*c, "点播歌名月亮", 300), kNoAnswer);   // no separator
  EXPECT_EQ(ask(*c, "点播歌名√B07√", 300), kNoAnswer);  // no song name
  EXPECT_EQ(ask(*c, "点播歌名", 300), kNoAnswer);
  EXPECT_EQ(win().list("超级列表框1").row_count(), 0);
  EXPECT_EQ(ask(*c, "点播歌名月亮√"), "点播成功");  // the target may be left off
}

TEST_F(SongRequests, EachRequestIsBookedUnderItsOwnSendersName) {
  start();
  auto a = client();
  auto b = client();
  auto nameless = client();
  // A and B interleave their two messages: each request keeps its own name.
  ASSERT_EQ(ask(*a, "机名A01"), "没有点过");
  ASSERT_EQ(ask(*b, "机名B02"), "没有点过");
  ASSERT_EQ(ask(*a, "点播歌名月亮√√"), "点播成功");
  ASSERT_EQ(ask(*b, "点播歌名星星√√"), "点播成功");
  // A connection that never said its name is booked under the empty name.
  ASSERT_EQ(ask(*nameless, "点播歌名太阳√√"), "点播成功");
  ASSERT_EQ(win().list("超级列表框1").row_count(), 3);
  EXPECT_EQ(cell("超级列表框1", 0, 0), "A01");
  EXPECT_EQ(cell("超级列表框1", 0, 3), peer_text(*a));
  EXPECT_EQ(cell("超级列表框1", 1, 0), "B02");
  EXPECT_EQ(cell("超级列表框1", 1, 3), peer_text(*b));
  EXPECT_EQ(cell("超级列表框1", 2, 0), "");
  EXPECT_EQ(cell("超级列表框1", 2, 3), peer_text(*nameless));
}

TEST_F(SongRequests, BlacklistTestsTheSendersOwnName) {
  start();
  win().list("超级列表框3").append_row("B02"_gbk);
  auto a = client();
  auto b = client();
  ASSERT_EQ(ask(*a, "机名A01"), "没有点过");
  ASSERT_EQ(ask(*b, "机名B02"), "没有点过");
  EXPECT_EQ(ask(*a, "点播歌名月亮√√"), "点播成功");
  EXPECT_EQ(ask(*b, "点播歌名星星√√"), "黑名单");
}

TEST_F(SongRequests, ClosedConnectionTakesItsNameAlong) {
  start();
  auto a = client();
  ASSERT_EQ(ask(*a, "机名A01"), "没有点过");
  ASSERT_EQ(ask(*a, "呼叫机名A01"), "可以呼叫");
  EXPECT_EQ(server().requester_names.size(), 1u);
  a->close();
  settle(100);
  EXPECT_EQ(server().requester_names.size(), 0u);
  EXPECT_EQ(server().caller_names.size(), 0u);
}

}  // namespace
}  // namespace hall::testing
