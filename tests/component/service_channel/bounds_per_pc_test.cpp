// What one PC may put into the console: calls and applications per minute,
// waiting requests, name lengths, the call list's rows. Each refusal is an
// answer the clients already know, and stderr says it once a minute.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/record_file.h"
#include "server/core/record_files.h"
#include "server/core/service_bounds.h"
#include "service_fixture.h"

namespace hall::testing {
namespace {

// Under the number scheme a name without digits has nothing to say: an
// accepted call takes no simulated time.
class PcBounds : public ServiceChannelTest {
 protected:
  void SetUp() override {
    ServiceChannelTest::SetUp();
    set_config("config", "plan", "2"_gbk);
  }

  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  int music_records() {
    RecordFile music = open_record_file("Music.edb"_gbk);
    return static_cast<int>(music.record_count());
  }
};

std::string letters(size_t n) { return std::string(n, 'x'); }

// Two names taken in turn never meet the interval rule; the PC's calls
// per minute still end at the bound.
TEST_F(PcBounds, PcAlternatingTwoNamesGetsItsCallsPerMinuteOnly) {
  start();
  win().combo("组合框1").set_current(3);  // 30 s between a name's calls
  auto flood = client("127.0.0.2");
  auto other = client("127.0.0.3");
  ::testing::internal::CaptureStderr();
  int accepted = 0, too_soon = 0;
  for (int i = 0; i < 4 * kCallsPerPcPerMinute; ++i) {
    ASSERT_EQ(ask(*flood, i % 2 ? "呼叫机名PCA" : "呼叫机名PCB"), "可以呼叫");
    std::string reply = ask(*flood, i % 3 ? "呼叫网管" : "呼叫服务员");
    accepted += reply == "呼叫成功";
    too_soon += reply == "呼叫间隔";
    clock->advance(1000);
  }
  EXPECT_EQ(accepted, kCallsPerPcPerMinute);
  EXPECT_EQ(too_soon, 3 * kCallsPerPcPerMinute);
  EXPECT_EQ(win().list("超级列表框2").row_count(), kCallsPerPcPerMinute);
  // Another PC is not held to the first one's minute.
  ASSERT_EQ(ask(*other, "呼叫机名PCC"), "可以呼叫");
  EXPECT_EQ(ask(*other, "呼叫网管"), "呼叫成功");
  // A minute after its first call the PC may call again.
  clock->advance(60 * 1000);
  ASSERT_EQ(ask(*flood, "呼叫机名PCB"), "可以呼叫");
  EXPECT_EQ(ask(*flood, "呼叫网管"), "呼叫成功");
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(said, "127.0.0.2"), 1) << said;
  EXPECT_EQ(count(said, "127.0.0.3"), 0) << said;
}

// The list is for the staff's eyes: past its cap the oldest row goes.
TEST_F(PcBounds, CallListKeepsItsNewestRows) {
  start();
  ui::ListView& calls = win().list("超级列表框2");
  for (int i = 0; i < kCallListRows; ++i) calls.insert_row(-1, Text::from_utf8("old" + std::to_string(i)));
  auto c = client("127.0.0.2");
  ASSERT_EQ(ask(*c, "呼叫机名PCA"), "可以呼叫");
  ASSERT_EQ(ask(*c, "呼叫网管"), "呼叫成功");
  ASSERT_EQ(ask(*c, "呼叫机名PCB"), "可以呼叫");
  ASSERT_EQ(ask(*c, "呼叫服务员"), "呼叫成功");
  EXPECT_EQ(calls.row_count(), kCallListRows);
  EXPECT_EQ(cell("超级列表框2", 0, 0), "old2");
  EXPECT_EQ(cell("超级列表框2", kCallListRows - 2, 0), "PCA");
  EXPECT_EQ(cell("超级列表框2", kCallListRows - 1, 0), "PCB");
  EXPECT_EQ(cell("超级列表框2", kCallListRows - 1, 3), "呼叫服务员");
}

// One PC under any number of names has a few rows in the queue; the play
// list stays every PC's, and other PCs still queue theirs.
TEST_F(PcBounds, OnePcQueuesAFewRequestsAndOthersStillQueue) {
  start();
  auto flood = client("127.0.0.2");
  auto flood2 = client("127.0.0.2");  // a second connection of the same PC
  auto other = client("127.0.0.3");
  ::testing::internal::CaptureStderr();
  int queued = 0;
  for (int i = 0; i < 3 * kQueuedRequestsPerPc; ++i) {
    WireClient& c = i % 2 ? *flood2 : *flood;
    // Straight to the request, past the "机名" question, as a flood does.
    ask(c, ("机名F" + std::to_string(i)).c_str());
    std::string reply = ask(c, ("点播歌名歌" + std::to_string(i) + "√√").c_str());
    queued += reply == "点播成功";
    if (reply != "点播成功") {
      EXPECT_EQ(reply, "点过歌曲");
    }
  }
  EXPECT_EQ(queued, kQueuedRequestsPerPc);
  EXPECT_EQ(win().list("超级列表框1").row_count(), kQueuedRequestsPerPc);
  // The honest client's question is answered the same way: it does not ask.
  EXPECT_EQ(ask(*flood, "机名NEW"), "点过歌曲");
  ASSERT_EQ(ask(*other, "机名B02"), "没有点过");
  EXPECT_EQ(ask(*other, "点播歌名星星√√"), "点播成功");
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(said, "127.0.0.2"), 1) << said;
  EXPECT_EQ(count(said, "127.0.0.3"), 0) << said;
}

// Customers' requests fill the queue to its bound; the console's own
// requests are not held to it.
TEST_F(PcBounds, FullQueueRefusesFurtherRequests) {
  start();
  ui::ListView& queue = win().list("超级列表框1");
  for (int i = 0; i + 1 < kQueuedRequests; ++i) {
    int row = queue.insert_row(-1, Text::from_utf8("Q" + std::to_string(i)));
    queue.set_cell(row, 1, "歌"_gbk);
    queue.set_cell(row, 3, Text::from_utf8("10.0.0." + std::to_string(i % 250) + ":4000"));
  }
  auto a = client("127.0.0.2");
  auto b = client("127.0.0.3");
  ASSERT_EQ(ask(*a, "机名A01"), "没有点过");
  EXPECT_EQ(ask(*a, "点播歌名月亮√√"), "点播成功");
  ASSERT_EQ(ask(*b, "机名B02"), "没有点过");
  EXPECT_EQ(ask(*b, "点播歌名星星√√"), "不许点歌");
  EXPECT_EQ(queue.row_count(), kQueuedRequests);
}

struct NameCase {
  const char* what;
  std::string first;   // "机名..."
  std::string second;  // the request
  const char* first_reply;
  const char* second_reply;
};

// A name longer than any machine or song can have is refused whole, never
// stored cut: a cut name would be another name.
TEST_F(PcBounds, OverlongNamesAreRefused) {
  const std::string machine_ok = letters(kMaxMachineNameBytes);
  const std::string machine_long = letters(kMaxMachineNameBytes + 1);
  const std::string song_ok = letters(kMaxSongNameBytes);
  const std::string song_long = letters(kMaxSongNameBytes + 1);
  const std::string huge = letters(60 * 1024);
  const NameCase cases[] = {
      {"longest machine", "机名" + machine_ok, "点播歌名a√√", "没有点过", "点播成功"},
      {"machine too long", "机名" + machine_long, "点播歌名a√√", "不许点歌", "不许点歌"},
      {"60 KB machine", "机名" + huge, "点播歌名a√√", "不许点歌", "不许点歌"},
      {"longest song", "机名A", "点播歌名" + song_ok + "√√", "没有点过", "点播成功"},
      {"song too long", "机名A", "点播歌名" + song_long + "√√", "没有点过", "不许点歌"},
      {"60 KB song", "机名A", "点播歌名" + huge + "√√", "没有点过", "不许点歌"},
      {"longest target", "机名A", "点播歌名a√" + machine_ok + "√", "没有点过", "点播成功"},
      {"target too long", "机名A", "点播歌名a√" + machine_long + "√", "没有点过", "不许点歌"},
  };
  start();
  ui::ListView& queue = win().list("超级列表框1");
  int from = 2;
  for (const NameCase& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case from a PC of its own, with an empty queue.
    auto c = client(("127.0.0." + std::to_string(from++)).c_str());
    while (queue.row_count() > 0) queue.delete_row(0);
    EXPECT_EQ(ask(*c, k.first.c_str()), k.first_reply);
    EXPECT_EQ(ask(*c, k.second.c_str()), k.second_reply);
    bool queued = std::string(k.second_reply) == "点播成功";
    EXPECT_EQ(queue.row_count(), queued ? 1 : 0);
  }
  EXPECT_LE(server().g.request_machine_name.size(), kMaxMachineNameBytes);
}

TEST_F(PcBounds, OverlongCallerNameIsNotCalledOrListed) {
  start();
  auto c = client("127.0.0.2");
  EXPECT_EQ(ask(*c, ("呼叫机名" + letters(60 * 1024)).c_str()), "可以呼叫");
  EXPECT_EQ(ask(*c, "呼叫网管"), "不能呼叫");
  EXPECT_EQ(win().list("超级列表框2").row_count(), 0);
  EXPECT_LE(server().g.caller_machine_name.size(), kMaxMachineNameBytes);
  // The longest a machine can have is called.
  EXPECT_EQ(ask(*c, ("呼叫机名" + letters(kMaxMachineNameBytes)).c_str()), "可以呼叫");
  EXPECT_EQ(ask(*c, "呼叫网管"), "呼叫成功");
}

TEST_F(PcBounds, ApplicationsPerPcPerMinuteAndTheirLength) {
  start();
  auto flood = client("127.0.0.2");
  auto other = client("127.0.0.3");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ask(*flood, ("申请加歌" + letters(60 * 1024)).c_str()), "不让申请");
  EXPECT_EQ(ask(*flood, ("申请加歌" + letters(kMaxApplicationNameBytes + 1)).c_str()), "不让申请");
  EXPECT_EQ(music_records(), 0);
  int stored = 0;
  for (int i = 0; i < 3 * kApplicationsPerPcPerMinute; ++i) {
    std::string reply = ask(*flood, ("申请加歌" + letters(kMaxApplicationNameBytes)).c_str());
    stored += reply == "申请成功!";
    if (reply != "申请成功!") {
      EXPECT_EQ(reply, "不让申请");
    }
    clock->advance(1000);
  }
  EXPECT_EQ(stored, kApplicationsPerPcPerMinute);
  EXPECT_EQ(music_records(), kApplicationsPerPcPerMinute);
  EXPECT_EQ(ask(*other, "申请加歌新歌"), "申请成功!");
  clock->advance(60 * 1000);
  EXPECT_EQ(ask(*flood, "申请加歌新歌"), "申请成功!");
  std::string said = ::testing::internal::GetCapturedStderr();
  // Two kinds of refusal (length, then the minute's number), each once.
  EXPECT_EQ(count(said, "127.0.0.2"), 2) << said;
}

}  // namespace
}  // namespace hall::testing
