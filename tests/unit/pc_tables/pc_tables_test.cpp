// What the server keeps per PC: a full table forgets the PC heard from
// longest ago and never refuses a newcomer, so thousands of addresses
// cannot lock a PC out of its calls, applications or refusal lines; and
// every address of one IPv6 /64 is one PC.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/client_address.h"
#include "server/core/pc_tables/pc_table.h"
#include "server/core/pc_tables/per_minute_budget.h"
#include "server/core/pc_tables/refusal_log.h"
#include "server/core/service_bounds.h"

namespace hall {
namespace {

// PC n of a café filled by an attacker: 10.x.y.z.
std::string pc(int n) {
  return "10." + std::to_string(n >> 16 & 255) + '.' + std::to_string(n >> 8 & 255) + '.' +
         std::to_string(n & 255);
}

constexpr int kAttackers = 4200;

TEST(PcTable, AFullTableForgetsThePcHeardFromLongestAgo) {
  PcTable<int> table(3);
  table.heard_from("a") = 1;
  table.heard_from("b") = 2;
  table.heard_from("c") = 3;
  table.heard_from("a");       // heard again: b is the oldest now
  table.heard_from("d") = 4;   // full: b goes
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.find("b"), nullptr);
  ASSERT_NE(table.find("a"), nullptr);
  EXPECT_EQ(*table.find("a"), 1);
  EXPECT_EQ(*table.find("d"), 4);
  table.find("c");  // a look is no hearing: c goes next
  table.heard_from("e");
  EXPECT_EQ(table.find("c"), nullptr);
}

// Within one minute, thousands of addresses each use their calls and
// applications; a PC never heard before still gets its own.
TEST(PerMinuteBudget, ThousandsOfAddressesThenANewcomerIsServed) {
  ServiceBounds bounds;
  const int64_t t = 1000;
  for (int n = 0; n < kAttackers; ++n) {
    ASSERT_TRUE(bounds.calls.take(pc(n), t + n % 7)) << n;
    ASSERT_TRUE(bounds.applications.take(pc(n), t + n % 7)) << n;
  }
  EXPECT_TRUE(bounds.calls.take("192.168.1.50", t + 10));
  EXPECT_TRUE(bounds.applications.take("192.168.1.50", t + 10));
  // A PC that keeps calling meanwhile is heard from, kept, and held to
  // its minute.
  for (int n = 0; n < kAttackers; ++n) {
    bounds.calls.take(pc(n), t + 30);
    const bool taken = bounds.calls.take("192.168.1.9", t + 30);
    ASSERT_EQ(taken, n < kCallsPerPcPerMinute) << n;
  }
}

TEST(PerMinuteBudget, TwoAddressesOfOneSlash64ShareOnePcsMinute) {
  PerMinuteBudget calls(kCallsPerPcPerMinute);
  const Text first = Text::from_gbk("[2001:db8:0:7::1]:50000");
  const Text second = Text::from_gbk("[2001:db8:0:7:a:b:c:d]:50001");
  const Text elsewhere = Text::from_gbk("[2001:db8:0:8::1]:50000");
  for (int i = 0; i < kCallsPerPcPerMinute; ++i)
    ASSERT_TRUE(calls.take(client_of_peer(i % 2 ? first : second).gbk(), 0));
  EXPECT_FALSE(calls.take(client_of_peer(second).gbk(), 1000));
  EXPECT_TRUE(calls.take(client_of_peer(elsewhere).gbk(), 1000));
  EXPECT_TRUE(calls.take(client_of_peer(first).gbk(), 60000));  // its next minute
}

TEST(RefusalLog, ANewcomersRefusalIsSaidWhateverTheAddressesBeforeIt) {
  RefusalLog log;
  ::testing::internal::CaptureStderr();
  for (int n = 0; n < kAttackers; ++n) log.say(pc(n), "一分钟内呼叫过多", 1000);
  log.say(pc(kAttackers - 1), "一分钟内呼叫过多", 2000);  // said already this minute
  log.say("192.168.1.50", "一分钟内呼叫过多", 2000);
  const std::string said = ::testing::internal::GetCapturedStderr();
  int lines = 0;
  for (char c : said) lines += c == '\n';
  EXPECT_EQ(lines, kAttackers + 1);
  EXPECT_NE(said.find("192.168.1.50"), std::string::npos);
}

}  // namespace
}  // namespace hall
