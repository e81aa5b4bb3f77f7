// callbell against a scripted server: the call road, the answers' boxes and
// the hide flags.
#include <gtest/gtest.h>

#include <memory>

#include "clients/callbell/call_bell.h"
#include "platform/net/host_name.h"
#include "platform/ui/testing/ui_driver.h"
#include "tests/support/client/client_fixture.h"
#include "tests/support/client/fake_server.h"

namespace hall::testing {
namespace {

using callbell::CallBell;
namespace drive = ui::drive;

// Each test starts with a CallBell aimed at `service`, its title port at `title`, and its one
// start-up request already received.
class CallBellTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // Set before the CallBell is made, so that the bell built next reaches `service`.
    point_at(service.port());
    // Every title request gets this same fixed answer.
    title.on_message = [this](const Bytes&) { title.reply("标题来了"_gbk); };
    bell = std::make_unique<CallBell>();
    bell->frame.title_port = title.port();
    ui::window_load(bell->main_window(), false);
    // The one request is the hide-flags query, and later tests count received requests from this
    // 1.
    ASSERT_TRUE(pump_until([&] { return service.received().size() == 1; }));
    ASSERT_FALSE(program_ended);
  }
  void TearDown() override {
    bell.reset();
    ClientTest::TearDown();
  }

  // The server sends `message`; returns once callbell has handled it (a
  // call road answer is followed by a marker request of the test's own).
  void arrive(const Bytes& message) {
    size_t boxes = dialogs->boxes().size();
    size_t received = service.received().size();
    service.reply(message);
    // Either count growing marks the message as handled. The result is dropped, so a message
    // callbell ignores just costs the 150 limit.
    pump_until([&] { return dialogs->boxes().size() > boxes || service.received().size() > received; }, 150);
  }
  void arrive(const Text& message) { arrive(message.gbk()); }

  bool visible(const char* button) { return bell->win().button(button).visible(); }
  // A button press sends this first: 呼叫机名 followed by this machine's host name.
  Text caller_name() { return "呼叫机名"_gbk + local_host_name(); }

  FakeServer service, title;
  std::unique_ptr<CallBell> bell;
};

TEST_F(CallBellTest, AsksForItsHideFlagsAtStart) {
  EXPECT_EQ(service.received_texts(), std::vector<Text>{"隐藏呼叫"_gbk});
  EXPECT_TRUE(visible("超级按钮1"));
  EXPECT_TRUE(visible("超级按钮2"));
}

// The first digit governs 超级按钮1 and the second governs 超级按钮2. Flags hide anything only when they
// are exactly two digits, so "1", "110" and "" change nothing.
TEST_F(CallBellTest, HideFlagsHideOnlyOnExactTwoDigits) {
  struct Case {
    const char* flags;
    bool admin_visible, waiter_visible;
  } cases[] = {{"00", true, true},  {"1", true, true},   {"110", true, true}, {"", true, true},
               {"01", true, false}, {"10", false, true}, {"11", false, false}};
  // Each case replaces `bell`. service.received() keeps growing across cases, which is why the
  // count below is taken.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Counted before the window loads: its first request may be handled
    // while the window is still being made.
    size_t before = service.received().size();
    bell = std::make_unique<CallBell>();
    bell->frame.title_port = title.port();
    ui::window_load(bell->main_window(), false);
    ASSERT_TRUE(pump_until([&] { return service.received().size() > before; }));
    service.reply("隐藏"_gbk + Text::from_gbk(c.flags));
    // A marker: its box shows once the flags before it have been handled.
    dialogs->clear();
    service.reply("呼叫成功"_gbk);
    ASSERT_TRUE(pump_until([&] { return !dialogs->boxes().empty(); }));
    EXPECT_EQ(visible("超级按钮1"), c.admin_visible);
    EXPECT_EQ(visible("超级按钮2"), c.waiter_visible);
  }
}

// For 超级按钮1, only the 可以呼叫 answer to caller_name() makes the bell send 呼叫网管.
TEST_F(CallBellTest, ACallGoesOutOnlyWhenTheServerLetsIt) {
  service.on_message = [this](const Bytes& m) {
    Text t = Text::from_gbk(m);
    if (t == caller_name()) service.reply("可以呼叫"_gbk);
    if (t == "呼叫网管"_gbk) service.reply("呼叫成功"_gbk);
  };
  drive::click(bell->win().button("超级按钮1"));
  ASSERT_TRUE(pump_until([&] { return !dialogs->boxes().empty(); }));
  EXPECT_EQ(service.received_texts(), (std::vector<Text>{"隐藏呼叫"_gbk, caller_name(), "呼叫网管"_gbk}));
  EXPECT_EQ(dialogs->last().text, "呼叫成功!工作人员会马上回应您的,谢谢使用!"_gbk);
  // The refusals 呼叫间隔 and 呼叫休息 use 16 instead.
  EXPECT_EQ(dialogs->last().style, 64);
  EXPECT_EQ(dialogs->last().title, "呼叫成功!"_gbk);
}

// 呼叫成功 is four two-byte GBK characters, 8 bytes, so in the third case the trailing !!, the NUL and
// x are ignored. std::string("\0x", 2) keeps the NUL, where a plain literal would end.
TEST_F(CallBellTest, EachAnswerHasItsBox) {
  struct Case {
    Bytes answer;
    const char* text;
    int style;
    const char* title;
  } cases[] = {
      {"不能呼叫"_gbk.gbk(), "服务器现在不接受语音呼叫,如果有事请到吧台!", 64, "失败!"},
      {"呼叫成功"_gbk.gbk(), "呼叫成功!工作人员会马上回应您的,谢谢使用!", 64, "呼叫成功!"},
      // Only the first 8 bytes count.
      {("呼叫成功"_gbk + "!!"_gbk).gbk() + std::string("\0x", 2), "呼叫成功!工作人员会马上回应您的,谢谢使用!", 64,
       "呼叫成功!"},
      {"呼叫间隔"_gbk.gbk(), "呼叫过于频繁,请稍后呼叫!", 16, "失败!"},
      {"呼叫休息"_gbk.gbk(), "现在时段服务器不允许呼叫!", 16, "失败!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text::from_gbk(c.answer).to_utf8());
    // The boxes are cleared first, so the size check counts only this answer's boxes.
    dialogs->clear();
    arrive(c.answer);
    ASSERT_EQ(dialogs->boxes().size(), 1u);
    EXPECT_EQ(dialogs->last().text, Text::from_utf8(c.text));
    EXPECT_EQ(dialogs->last().style, c.style);
    EXPECT_EQ(dialogs->last().title, Text::from_utf8(c.title));
  }
}

// Prefixes of real answers (呼叫成, 隐) and request texts such as 呼叫服务员 bring no box and no request,
// so each arrive waits out its full limit.
TEST_F(CallBellTest, OtherArrivalsAreIgnored) {
  for (const char* other : {"呼叫", "呼叫成", "我来送歌", "隐", "点播成功", "呼叫服务员"}) {
    arrive(Text::from_utf8(other));
  }
  pump(50);
  EXPECT_TRUE(dialogs->boxes().empty());
  EXPECT_EQ(service.received().size(), 1u);
  EXPECT_FALSE(program_ended);
}

// The kind of call is read when 可以呼叫 arrives. After presses of 超级按钮1 then 超级按钮2, both answers send
// 呼叫服务员.
TEST_F(CallBellTest, TheLastPressBeforeTheAnswerDecidesTheKind) {
  drive::click(bell->win().button("超级按钮1"));
  drive::click(bell->win().button("超级按钮2"));
  ASSERT_TRUE(pump_until([&] { return service.received().size() == 3; }));
  arrive("可以呼叫"_gbk);
  arrive("可以呼叫"_gbk);
  ASSERT_TRUE(pump_until([&] { return service.received().size() == 5; }));
  EXPECT_EQ(service.received_texts(), (std::vector<Text>{"隐藏呼叫"_gbk, caller_name(), caller_name(),
                                                         "呼叫服务员"_gbk, "呼叫服务员"_gbk}));
}

// A 呼叫间隔 refusal does not block a second press.
TEST_F(CallBellTest, ARefusedCallCanBeMadeAgainAtOnce) {
  service.on_message = [this](const Bytes& m) {
    Text t = Text::from_gbk(m);
    if (t == caller_name()) service.reply("可以呼叫"_gbk);
    if (t == "呼叫服务员"_gbk) service.reply("呼叫间隔"_gbk);
  };
  drive::click(bell->win().button("超级按钮2"));
  ASSERT_TRUE(pump_until([&] { return dialogs->boxes().size() == 1; }));
  drive::click(bell->win().button("超级按钮2"));
  ASSERT_TRUE(pump_until([&] { return dialogs->boxes().size() == 2; }));
  EXPECT_EQ(dialogs->last().text, "呼叫过于频繁,请稍后呼叫!"_gbk);
  // This is the start-up request plus caller_name() and 呼叫服务员 for each of the two presses.
  EXPECT_EQ(service.received().size(), 5u);
}

}  // namespace
}  // namespace hall::testing
