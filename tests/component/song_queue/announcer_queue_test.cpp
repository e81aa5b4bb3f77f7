// Announcements from several PCs at once, over real TCP on the simulated
// clock: every reply leaves at once, and the hall speaks one announcement
// after another in the order they were asked for, never two together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "server/voice/voice.h"
#include "shared/hall_message.h"
#include "tests/component/song_queue/song_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {
namespace {

// PC "pc7" calls 呼叫网管 at t=0 with no song open, under scheme 2.
constexpr const char* kPc7CallsTheAdministrator =
    "t=0 volume 13107\n"
    "t=0 clip 工作人员请注意\n"
    "t=1500 clip 7\n"
    "t=1900 clip 需要网管帮助\n"
    "t=3900 volume 32767\n";

class AnnouncerQueue : public SongTest {
 protected:
  // A PC on its own loopback address ("127.0.0.2"), on the service port or
  // the shop port.
  std::unique_ptr<WireClient> pc(const char* from, bool shop = false) {
    auto c = std::make_unique<WireClient>();
    EXPECT_TRUE(c->connect(shop ? server().shop_server.port() : service_port(), "127.0.0.1", from));
    return c;
  }
  static std::string ask(WireClient& c, const char* message) {
    EXPECT_TRUE(c.send(Text::from_utf8(message).gbk()));
    auto reply = c.receive(3000);
    return reply ? Text::from_gbk(*reply).to_utf8() : std::string("<no answer>");
  }
  void call(WireClient& bell, const char* name, const char* kind) {
    ASSERT_EQ(ask(bell, (std::string("呼叫机名") + name).c_str()), "可以呼叫");
    ASSERT_EQ(ask(bell, kind), "呼叫成功");
  }
  // An order needs no answer: it is taken once its rows are listed.
  void order(WireClient& shop, const char* payload, int rows_after) {
    ASSERT_TRUE(shop.send(Text::from_utf8(std::string("购买√") + payload).gbk()));
    ASSERT_TRUE(wait_for([&] { return win().list("超级列表框7").row_count() == rows_after; }))
        << win().list("超级列表框7").row_count();
  }
  int64_t now() { return clock->elapsed_ms(); }
  // A song file that does not open: 200 KB of random bytes, or nothing.
  void add_broken_song(const char* name, size_t bytes) {
    std::mt19937 random(26);
    std::ofstream file(path() / "歌曲" / (std::string(name) + ".mp3"), std::ios::binary);
    for (size_t i = 0; i < bytes; ++i) file.put(static_cast<char>(random() & 0xff));
  }
  void remove_song(const char* name) {
    std::filesystem::remove(path() / "歌曲" / (std::string(name) + ".mp3"));
  }
};

TEST_F(AnnouncerQueue, StaffCallDuringASongAnnouncementIsAnsweredAtOnceAndSoundsAfterTheStart) {
  start_console("2");
  add_song("song1", 200000);
  auto a = pc("127.0.0.2");
  auto b = pc("127.0.0.3");
  ASSERT_EQ(ask(*a, "机名kl132"), "没有点过");
  audio->timeline().restart();
  const int64_t t0 = now();
  ASSERT_EQ(ask(*a, "点播歌名song1√√"), "点播成功");
  clock->advance(1000);  // "下面播放" and the first digit are sounding
  // Another PC is answered while the clips sound, and its call waits.
  EXPECT_EQ(ask(*b, "播放列表").substr(0, 12), "播放列表");
  call(*b, "pc7", "呼叫网管");
  EXPECT_EQ(now(), t0 + 1000);
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 clip 下面播放\n"
            "t=1500 clip 1\n"
            "t=1900 clip 百\n"
            "t=2300 clip 3\n"
            "t=2700 clip 十\n"
            "t=3100 clip 2\n"
            "t=3500 clip 点播的歌曲\n"
            "t=5000 volume 32767\n"
            "t=5000 song open song1\n"
            "t=5000 song play 0\n"
            // The start's one-second hold, then the call: the song is paused.
            "t=6000 volume 13107\n"
            "t=6000 song pause 1000\n"
            "t=6000 clip 工作人员请注意\n"
            "t=7500 clip 7\n"
            "t=7900 clip 需要网管帮助\n"
            "t=9900 song resume 1000\n"
            "t=9900 volume 32767\n");
  EXPECT_EQ(a->receive(1000).value_or(""), "您的歌曲"_gbk.gbk());
  EXPECT_FALSE(busy());
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

TEST_F(AnnouncerQueue, TwoCallsAFractionApartSoundOneAfterTheOther) {
  start_console("2");
  auto a = pc("127.0.0.2");
  auto b = pc("127.0.0.3");
  audio->timeline().restart();
  call(*a, "pc7", "呼叫网管");
  clock->advance(300);
  call(*b, "pc8", "呼叫服务员");  // answered with the first still sounding
  EXPECT_EQ(heard(),
            std::string(kPc7CallsTheAdministrator) +
            "t=3900 volume 13107\n"
            "t=3900 clip 工作人员请注意\n"
            "t=5400 clip 8\n"
            "t=5800 clip 需要服务员帮助\n"
            "t=7800 volume 32767\n");
  // Both calls are listed with their own kind.
  EXPECT_EQ(win().list("超级列表框2").row_count(), 2);
}

TEST_F(AnnouncerQueue, OrderDuringAStaffCallIsListedAtOnceAndAnnouncedAfterTheCall) {
  start_console("2");
  auto bell = pc("127.0.0.2");
  auto shop = pc("127.0.0.3", true);
  audio->timeline().restart();
  call(*bell, "pc7", "呼叫网管");
  clock->advance(500);
  order(*shop, "pc8√可乐√2", 1);
  EXPECT_EQ(now(), 500);
  EXPECT_EQ(heard(),
            std::string(kPc7CallsTheAdministrator) +
            "t=3900 volume 13107\n"
            "t=3900 clip 工作人员请注意\n"
            "t=5400 clip 8\n"
            "t=5800 clip 购买商品\n"
            "t=7800 volume 32767\n");
}

TEST_F(AnnouncerQueue, SongRequestDuringAPurchaseAnnouncementStartsAfterIt) {
  start_console("2");
  add_song("song1", 200000);
  auto shop = pc("127.0.0.2", true);
  auto desk = pc("127.0.0.3");
  ASSERT_EQ(ask(*desk, "机名k5"), "没有点过");
  audio->timeline().restart();
  order(*shop, "pc8√可乐√2", 1);
  clock->advance(1000);
  ASSERT_EQ(ask(*desk, "点播歌名song1√√"), "点播成功");
  EXPECT_TRUE(busy());  // queued: no other song may start before it
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 clip 工作人员请注意\n"
            "t=1500 clip 8\n"
            "t=1900 clip 购买商品\n"
            "t=3900 volume 32767\n"
            "t=3900 volume 13107\n"
            "t=3900 clip 下面播放\n"
            "t=5400 clip 5\n"
            "t=5800 clip 点播的歌曲\n"
            "t=7300 volume 32767\n"
            "t=7300 song open song1\n"
            "t=7300 song play 0\n");
  EXPECT_EQ(desk->receive(1000).value_or(""), "您的歌曲"_gbk.gbk());
}

// One PC's burst of orders adds all its rows but holds the hall's voice for
// one purchase announcement at a time; another PC's order is announced.
TEST_F(AnnouncerQueue, APcHasOneAnnouncementOfEachKindWaiting) {
  start_console("2");
  auto bell = pc("127.0.0.2");
  auto burst = pc("127.0.0.3", true);
  auto other = pc("127.0.0.4", true);
  audio->timeline().restart();
  call(*bell, "pc7", "呼叫网管");  // sounding: the orders below wait
  order(*burst, "pc8√可乐√1", 1);
  order(*burst, "pc8√薯片√1", 2);
  order(*burst, "pc8√泡面√1", 3);
  order(*other, "pc9√可乐√1", 4);
  EXPECT_EQ(server().announcer.waiting_count(), 2u);
  std::string said = heard(false);
  EXPECT_EQ(said,
            "volume 13107\nclip 工作人员请注意\nclip 7\nclip 需要网管帮助\nvolume 32767\n"
            "volume 13107\nclip 工作人员请注意\nclip 8\nclip 购买商品\nvolume 32767\n"
            "volume 13107\nclip 工作人员请注意\nclip 9\nclip 购买商品\nvolume 32767\n");
  // Once its announcement has begun, the PC's next order is announced again.
  audio->timeline().restart();
  order(*burst, "pc8√可乐√1", 5);
  EXPECT_EQ(heard(false), "volume 13107\nclip 工作人员请注意\nclip 8\nclip 购买商品\nvolume 32767\n");
}

// Songs that do not open at the head of the queue (random bytes, an empty
// file): each is announced and dropped, and the request that came behind it
// while it was announced is announced and started in its turn. Once the
// queue is empty, idle play goes on.
TEST_F(AnnouncerQueue, BrokenSongsAtTheHeadLetTheRequestBehindThemStart) {
  add_broken_song("坏歌", 200 * 1024);
  add_broken_song("空歌", 0);
  add_song("好歌", 5000);
  start_console("2", "1", "2");  // idle play from the library after 2 s
  auto a = pc("127.0.0.2");
  auto b = pc("127.0.0.3");
  auto c = pc("127.0.0.4");
  ASSERT_EQ(ask(*a, "机名k5"), "没有点过");
  ASSERT_EQ(ask(*b, "机名k6"), "没有点过");
  ASSERT_EQ(ask(*c, "机名k7"), "没有点过");
  audio->timeline().restart();
  ASSERT_EQ(ask(*a, "点播歌名坏歌√√"), "点播成功");
  ASSERT_EQ(ask(*b, "点播歌名空歌√√"), "点播成功");
  ASSERT_EQ(ask(*c, "点播歌名好歌√√"), "点播成功");
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 clip 下面播放\n"
            "t=1500 clip 5\n"
            "t=1900 clip 点播的歌曲\n"
            "t=3400 volume 32767\n"
            "t=3400 song fail 坏歌\n"
            "t=3400 volume 13107\n"
            "t=3400 clip 下面播放\n"
            "t=4900 clip 6\n"
            "t=5300 clip 点播的歌曲\n"
            "t=6800 volume 32767\n"
            "t=6800 song fail 空歌\n"
            "t=6800 volume 13107\n"
            "t=6800 clip 下面播放\n"
            "t=8300 clip 7\n"
            "t=8700 clip 点播的歌曲\n"
            "t=10200 volume 32767\n"
            "t=10200 song open 好歌\n"
            "t=10200 song play 0\n");
  EXPECT_EQ(c->receive(1000).value_or(""), "您的歌曲"_gbk.gbk());
  EXPECT_FALSE(a->receive(200).has_value());
  EXPECT_FALSE(b->receive(200).has_value());
  ASSERT_EQ(queue().row_count(), 1);
  EXPECT_EQ(caption(), "正在播放来自k7号机点播的“好歌”");
  // 好歌 ends at 15200; the idle delay runs from then on.
  remove_song("坏歌");
  remove_song("空歌");
  clock->advance(8000);
  EXPECT_EQ(queue().row_count(), 0);
  EXPECT_EQ(caption().substr(0, 12), "无人点歌");
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

// A console row whose song does not open, started after a staff call, lets
// the customer's request that came meanwhile start after it.
TEST_F(AnnouncerQueue, ABrokenConsoleRowLetsTheRequestBehindItStart) {
  add_broken_song("坏歌", 200 * 1024);
  add_song("好歌", 60000);
  start_console("2");
  auto bell = pc("127.0.0.2");
  auto desk = pc("127.0.0.3");
  ASSERT_EQ(ask(*desk, "机名k6"), "没有点过");
  audio->timeline().restart();
  call(*bell, "pc7", "呼叫网管");
  queue_row("服务器", "坏歌");
  play_next_request(server());
  ASSERT_EQ(ask(*desk, "点播歌名好歌√√"), "点播成功");
  EXPECT_EQ(heard(),
            std::string(kPc7CallsTheAdministrator) +
            "t=3900 volume 32767\n"
            "t=3900 song fail 坏歌\n"
            "t=3900 volume 13107\n"
            "t=3900 clip 下面播放\n"
            "t=5400 clip 6\n"
            "t=5800 clip 点播的歌曲\n"
            "t=7300 volume 32767\n"
            "t=7300 song open 好歌\n"
            "t=7300 song play 0\n");
  EXPECT_EQ(desk->receive(1000).value_or(""), "您的歌曲"_gbk.gbk());
  EXPECT_EQ(caption(), "正在播放来自k6号机点播的“好歌”");
  EXPECT_FALSE(busy());
}

// What the hall said, one line per staff call or purchase announcement:
// its start (ms) and "name tail", from a timeline under scheme 1.
std::vector<std::pair<int64_t, std::string>> said_calls(const std::string& timeline) {
  std::vector<std::pair<int64_t, std::string>> out;
  std::istringstream lines(timeline);
  std::string line;
  bool in_name = false;
  while (std::getline(lines, line)) {
    size_t clip = line.find(" clip ");
    if (clip == std::string::npos) continue;
    std::string what = line.substr(clip + 6);
    if (what == "工作人员请注意") {
      out.emplace_back(std::stoll(line.substr(2)), "");
      in_name = true;
    } else if (what == "购买商品" || what == "需要网管帮助" || what == "需要服务员帮助") {
      out.back().second += " " + what;
      in_name = false;
    } else if (in_name) {
      out.back().second += what;
    }
  }
  return out;
}

// A burst that would keep the hall talking for ten minutes: what has not
// begun within the bound of its request is dropped (and written to
// stderr), the rest is said in the order asked, and a staff call made two
// minutes later is heard within the bound instead of after the whole burst.
// A PC that orders again meanwhile keeps its place and is heard. Every call
// and order stays listed.
TEST_F(AnnouncerQueue, ABurstsBacklogIsBoundByWhatIsStillWorthSaying) {
  start_console("1");
  std::vector<std::unique_ptr<WireClient>> pcs;
  std::vector<std::string> asked;
  for (int n = 1; n <= 60; ++n) {
    std::string ip = "127.0.0." + std::to_string(10 + n);
    std::string name = "pc" + std::to_string(n);
    pcs.push_back(pc(ip.c_str()));
    call(*pcs.back(), name.c_str(), "呼叫网管");
    pcs.push_back(pc(ip.c_str(), true));
    order(*pcs.back(), (name + "√可乐√1").c_str(), n);
    asked.push_back(name + " 需要网管帮助");
    asked.push_back(name + " 购买商品");
  }
  clock->advance(120000);
  order(*pcs[79], "pc40√薯片√1", 61);  // its first order's announcement still waits
  auto late = pc("127.0.0.200");
  ::testing::internal::CaptureStderr();
  call(*late, "pc99", "呼叫服务员");
  auto said = said_calls(heard());
  std::string log = ::testing::internal::GetCapturedStderr();

  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(said.back().second, "pc99 需要服务员帮助");
  EXPECT_GE(said.back().first, 120000);
  EXPECT_LE(said.back().first, 120000 + kAnnouncementWorthSayingMs);
  said.pop_back();
  EXPECT_EQ(said.back().second, "pc40 购买商品");
  EXPECT_GT(said.back().first, kAnnouncementWorthSayingMs);
  said.pop_back();
  asked.erase(asked.begin() + 79);
  ASSERT_LT(said.size(), asked.size());
  for (size_t i = 0; i < said.size(); ++i) {
    EXPECT_EQ(said[i].second, asked[i]) << i;
    EXPECT_LE(said[i].first, kAnnouncementWorthSayingMs) << i;
  }
  size_t dropped = 0;
  for (size_t at = log.find("未能播报"); at != std::string::npos; at = log.find("未能播报", at + 1))
    ++dropped;
  EXPECT_EQ(dropped, asked.size() - said.size()) << log;
  EXPECT_NE(log.find("pc60 购买商品"), std::string::npos) << log;
  EXPECT_EQ(win().list("超级列表框2").row_count(), 61);
  EXPECT_EQ(win().list("超级列表框7").row_count(), 61);
}

// An idle song due while the hall speaks starts once the announcement is over.
TEST_F(AnnouncerQueue, AnIdleSongDueDuringAStaffCallStartsAfterIt) {
  add_song("idle1", 60000);
  start_console("2", "1", "2");  // idle play from the library after 2 s
  auto bell = pc("127.0.0.2");
  audio->timeline().restart();
  call(*bell, "pc7", "呼叫网管");
  clock->advance(3000);  // the idle delay has passed; the call still sounds
  EXPECT_EQ(song().media_state(), kMediaClosed);
  EXPECT_EQ(heard(),
            std::string(kPc7CallsTheAdministrator) +
            "t=3900 song open idle1\n"
            "t=3900 song play 0\n");
}

}  // namespace
}  // namespace hall::testing
