// Staff calls: the call row, the interval rule, rest hours, names kept per
// sender.
#include <gtest/gtest.h>

#include "platform/ui/testing/picture_check.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/core/console_layout.h"
#include "service_fixture.h"

namespace hall::testing {
namespace {

// Under the number scheme a name without digits has nothing to say, so the
// announcement after an accepted call takes no time and the gaps below are
// the gaps between the calls themselves.
class StaffCalls : public ServiceChannelTest {
 protected:
  void SetUp() override {
    ServiceChannelTest::SetUp();
    set_config("config", "plan", "2"_gbk);
  }
};

TEST_F(StaffCalls, AcceptedCallLeavesItsRow) {
  start();
  auto c = client();
  ASSERT_EQ(ask(*c, "呼叫机名PCA"), "可以呼叫");
  ASSERT_EQ(ask(*c, "呼叫服务员"), "呼叫成功");
  ASSERT_EQ(win().list("超级列表框2").row_count(), 1);
  EXPECT_EQ(cell("超级列表框2", 0, 0), "PCA");
  EXPECT_EQ(cell("超级列表框2", 0, 1), peer_text(*c));
  EXPECT_EQ(cell("超级列表框2", 0, 2), "2026-12-12 12:00:00");
  EXPECT_EQ(cell("超级列表框2", 0, 3), "呼叫服务员");
  EXPECT_TRUE(ui::seen::row_shows_picture(win().list("超级列表框2"), 0));
  EXPECT_EQ(server().g.last_call_kind, 1);
  EXPECT_EQ(server().g.last_caller_name, "PCA"_gbk);
  EXPECT_EQ(server().g.caller_machine_name, "PCA"_gbk);
  EXPECT_EQ(time_to_text(server().g.last_call_time), "2026-12-12 12:00:00"_gbk);
}

TEST_F(StaffCalls, WaiterCallMustArriveAlone) {
  start();
  auto c = client();
  ASSERT_EQ(ask(*c, "呼叫机名PCA"), "可以呼叫");
  EXPECT_EQ(ask(*c, "呼叫服务员!", 300), kNoAnswer);
  EXPECT_EQ(ask_bytes(*c, "呼叫服务员"_gbk.gbk() + Bytes(1, '\0'), 300), kNoAnswer);
  EXPECT_EQ(win().list("超级列表框2").row_count(), 0);
  EXPECT_EQ(ask(*c, "呼叫服务员"), "呼叫成功");
}

struct IntervalCase {
  int combo_item;  // of 组合框1: "5", "10", "20", "30"; -1 none selected
  int gap_seconds;
  const char* second_call;
};

TEST_F(StaffCalls, SameCallerWithinTheIntervalIsTurnedAway) {
  const IntervalCase cases[] = {
      {0, 3, "呼叫间隔"}, {0, 5, "呼叫间隔"}, {0, 6, "呼叫成功"},
      {1, 10, "呼叫间隔"}, {1, 11, "呼叫成功"},
      {-1, 0, "呼叫间隔"}, {-1, 1, "呼叫成功"},  // no item: an interval of 0
  };
  start();
  auto c = client();
  ASSERT_EQ(ask(*c, "呼叫机名PCA"), "可以呼叫");
  for (const IntervalCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.combo_item) + " / " + std::to_string(k.gap_seconds));
    win().combo("组合框1").set_current(k.combo_item);
    clock->advance(60 * 1000);  // well clear of the case before
    ASSERT_EQ(ask(*c, "呼叫网管"), "呼叫成功");
    int rows = win().list("超级列表框2").row_count();
    clock->advance(k.gap_seconds * 1000);
    // The kind does not matter: a waiter call after an admin call counts.
    EXPECT_EQ(ask(*c, "呼叫服务员"), k.second_call);
    EXPECT_EQ(win().list("超级列表框2").row_count(),
              rows + (std::string(k.second_call) == "呼叫成功" ? 1 : 0));
  }
}

TEST_F(StaffCalls, ClearingTheCallListKeepsTheIntervalMemory) {
  start();
  win().combo("组合框1").set_current(0);
  auto c = client();
  ASSERT_EQ(ask(*c, "呼叫机名PCA"), "可以呼叫");
  ASSERT_EQ(ask(*c, "呼叫网管"), "呼叫成功");
  ui::drive::choose(win().menu("菜单三").item("清空呼叫列表"));
  settle();
  ASSERT_EQ(win().list("超级列表框2").row_count(), 0);
  clock->advance(2000);
  EXPECT_EQ(ask(*c, "呼叫网管"), "呼叫间隔");
  EXPECT_EQ(win().list("超级列表框2").row_count(), 0);
}

TEST_F(StaffCalls, AnotherCallerInBetweenResetsTheInterval) {
  start();
  win().combo("组合框1").set_current(0);
  auto a = client();
  auto b = client();
  ASSERT_EQ(ask(*a, "呼叫机名PCA"), "可以呼叫");
  ASSERT_EQ(ask(*b, "呼叫机名PCB"), "可以呼叫");
  EXPECT_EQ(ask(*a, "呼叫网管"), "呼叫成功");
  clock->advance(1000);
  EXPECT_EQ(ask(*b, "呼叫网管"), "呼叫成功");
  clock->advance(1000);
  EXPECT_EQ(ask(*a, "呼叫网管"), "呼叫成功");
  ASSERT_EQ(win().list("超级列表框2").row_count(), 3);
  // Each row names its own sender although both names arrived first.
  EXPECT_EQ(cell("超级列表框2", 0, 0), "PCA");
  EXPECT_EQ(cell("超级列表框2", 1, 0), "PCB");
  EXPECT_EQ(cell("超级列表框2", 2, 0), "PCA");
  EXPECT_EQ(cell("超级列表框2", 1, 1), peer_text(*b));
}

TEST_F(StaffCalls, IntervalIsTestedBeforeTheRestHour) {
  start();
  win().combo("组合框1").set_current(0);
  auto a = client();
  auto b = client();
  ASSERT_EQ(ask(*a, "呼叫机名PCA"), "可以呼叫");
  ASSERT_EQ(ask(*b, "呼叫机名PCB"), "可以呼叫");
  ASSERT_EQ(ask(*a, "呼叫网管"), "呼叫成功");
  win().check(rest_hour_box(hour_of(time_now()))).set_ticked(true);
  clock->advance(1000);  // 时钟9 takes the rest hour in
  ASSERT_EQ(server().g.rest_hour_flag, 1);
  EXPECT_EQ(ask(*a, "呼叫网管"), "呼叫间隔");
  EXPECT_EQ(ask(*b, "呼叫网管"), "呼叫休息");
  clock->advance(6000);
  EXPECT_EQ(ask(*a, "呼叫网管"), "呼叫休息");
  EXPECT_EQ(win().list("超级列表框2").row_count(), 1);
}

TEST_F(StaffCalls, CallerWhoNeverSaidItsNameIsBookedUnderTheEmptyName) {
  start();
  auto named = client();
  auto nameless = client();
  ASSERT_EQ(ask(*named, "呼叫机名PCA"), "可以呼叫");
  // The first call of the empty name is no repeat: the last call lies far back.
  EXPECT_EQ(ask(*nameless, "呼叫网管"), "呼叫成功");
  EXPECT_EQ(cell("超级列表框2", 0, 0), "");
  EXPECT_EQ(server().g.caller_machine_name, Text{});
  EXPECT_EQ(ask(*nameless, "呼叫网管"), "呼叫间隔");
  EXPECT_EQ(ask(*named, "呼叫网管"), "呼叫成功");
}

}  // namespace
}  // namespace hall::testing
