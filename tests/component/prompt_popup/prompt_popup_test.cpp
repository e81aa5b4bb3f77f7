// songdesk's prompt popup: where it rests, how it slides, how long it stays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <memory>
#include <vector>

#include "clients/songdesk/prompt_popup.h"
#include "clients/songdesk/prompt_slide.h"
#include "platform/events/dispatch.h"
#include "platform/events/simulated_clock.h"
#include "platform/text/date_time.h"
#include "platform/ui/testing/ui_driver.h"
#include "tests/support/client/client_fixture.h"

namespace hall::testing {
namespace {

using songdesk::PromptSlide;
using songdesk::Prompts;
namespace drive = ui::drive;

std::vector<int> tops_up(const PromptSlide& s) {
  std::vector<int> tops;
  songdesk::slide_up(s, [&](int top) { tops.push_back(top); return true; });
  return tops;
}
std::vector<int> tops_down(const PromptSlide& s, int from) {
  std::vector<int> tops;
  songdesk::slide_down(s, from, [&](int top) { tops.push_back(top); return true; });
  return tops;
}

TEST(PromptSlide, OnA1024By768Screen) {
  PromptSlide s = songdesk::prompt_slide(1024, 768, 257, 208);
  EXPECT_EQ(s.left, 757);
  EXPECT_EQ(s.rest_top, 525);
  EXPECT_EQ(s.start_top, 733);
  EXPECT_EQ(s.step, 26);
  EXPECT_EQ(tops_up(s), (std::vector<int>{707, 681, 655, 629, 603, 577, 551, 525}));
  std::vector<int> down = tops_down(s, 525);
  EXPECT_EQ(down.size(), 10u);
  EXPECT_EQ(down.back(), 785);
}

TEST(PromptSlide, OvershootStopsAtTheFirstStepPastTheEdge) {
  PromptSlide s = songdesk::prompt_slide(800, 600, 257, 208);  // step 17, rest 357
  std::vector<int> up = tops_up(s);
  EXPECT_EQ(up.back(), 565 - 13 * 17);  // 344: past the resting top, then placed at rest
  EXPECT_EQ(up.size(), 13u);
}

TEST(PromptSlide, ATinyScreenRunsEverySlideToItsBound) {
  PromptSlide s = songdesk::prompt_slide(300, 250, 257, 208);  // rest top 7: step 0
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(tops_up(s).size(), 222u);
  EXPECT_EQ(tops_down(s, 7).size(), 222u);
  // A popup that goes away mid-slide ends it.
  int calls = 0;
  songdesk::slide_down(s, 7, [&](int) { return ++calls < 3; });
  EXPECT_EQ(calls, 3);
}

class PromptPopupTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    clock = std::make_unique<SimulatedClock>();
    prompts = std::make_unique<Prompts>();
  }
  void TearDown() override {
    prompts.reset();
    clock.reset();
    ClientTest::TearDown();
  }
  // Seconds of virtual time, with the events they bring.
  void seconds(int n) {
    for (int i = 0; i < n; ++i) {
      clock->advance(1000);
      drive::settle();
    }
  }
  PromptSlide resting(ui::Window& w) {
    return songdesk::prompt_slide(ui::screen_width(), ui::screen_height(), w.width(), w.height());
  }

  std::unique_ptr<SimulatedClock> clock;
  std::unique_ptr<Prompts> prompts;
};

TEST_F(PromptPopupTest, ShowsTheTextAndTheTimeAtTheBottomRight) {
  Text text = "对不起,服务器现在不接受任何点播请\r\n\r\n求!"_gbk;
  prompts->ShowPrompt(text);
  Text shown_at = to_text(time_now());
  drive::settle();
  ASSERT_NE(prompts->shown(), nullptr);
  ui::Window& w = prompts->shown()->win();
  EXPECT_EQ(w.caption(), "提示:"_gbk);
  EXPECT_EQ(w.label("透明标签1").text(), "温馨提示:"_gbk);
  EXPECT_EQ(w.label("透明标签2").text(), text);
  EXPECT_EQ(w.label("透明标签3").text(), shown_at);
  PromptSlide s = resting(w);
  EXPECT_EQ(w.left(), s.left);
  EXPECT_EQ(w.top(), s.rest_top);
}

TEST_F(PromptPopupTest, AShowFromAMessageHandlerRunsOnceTheHandlerReturns) {
  // songdesk shows prompts from its arrival handler: the popup's own
  // events wait for that handler, the texts are set at once.
  bool shown_inside = false;
  deliver([&] {
    prompts->ShowPrompt("点播成功"_gbk);
    shown_inside = prompts->shown() != nullptr &&
                   prompts->shown()->win().label("透明标签2").text() == "点播成功"_gbk;
  });
  drive::settle();
  EXPECT_TRUE(shown_inside);
  ui::Window& w = prompts->shown()->win();
  EXPECT_EQ(w.top(), resting(w).rest_top);
  EXPECT_EQ(prompts->popup_tick, 1);
  EXPECT_TRUE(prompts->shown()->countdown().running());
}

// A prompt that comes while a dialog of the program is open (a message box,
// the file dialog) slides in all the same, and so does the next one.
TEST_F(PromptPopupTest, SlidesInUnderAModalDialogAndAfterItCloses) {
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  drive::settle();
  ASSERT_EQ(QApplication::activeModalWidget(), dialog.get());
  prompts->ShowPrompt("点播成功"_gbk);
  drive::settle();
  ASSERT_NE(prompts->shown(), nullptr);
  ui::Window& under = prompts->shown()->win();
  // A display server activates windows in its own time: allow it a moment.
  pump_until([&] { return under.top() == resting(under).rest_top; });
  EXPECT_EQ(under.top(), resting(under).rest_top) << "still at its start place";
  EXPECT_EQ(under.label("透明标签2").text(), "点播成功"_gbk);

  dialog.reset();
  drive::settle();
  seconds(7);  // the first one leaves
  ASSERT_EQ(prompts->shown(), nullptr);
  prompts->ShowPrompt("申请成功"_gbk);
  drive::settle();
  ASSERT_NE(prompts->shown(), nullptr);
  ui::Window& after = prompts->shown()->win();
  pump_until([&] { return after.top() == resting(after).rest_top; });
  EXPECT_EQ(after.top(), resting(after).rest_top);
}

TEST_F(PromptPopupTest, LeavesOnTheFifthTick) {
  prompts->ShowPrompt("点播成功"_gbk);
  drive::settle();
  auto w = prompts->shown()->window();
  seconds(4);
  EXPECT_FALSE(w->destroyed());
  EXPECT_EQ(prompts->popup_tick, 5);
  seconds(1);
  EXPECT_TRUE(w->destroyed());
  EXPECT_EQ(prompts->shown(), nullptr);
}

TEST_F(PromptPopupTest, TheCloseBoxSlidesItOutAtOnce) {
  prompts->ShowPrompt("点播成功"_gbk);
  drive::settle();
  seconds(2);
  auto w = prompts->shown()->window();
  drive::close(*w);
  drive::settle();
  EXPECT_TRUE(w->destroyed());
  EXPECT_EQ(prompts->shown(), nullptr);
  // Its countdown is over too: nothing more happens to it.
  seconds(5);
  EXPECT_TRUE(w->destroyed());
}

TEST_F(PromptPopupTest, ASecondPromptReusesThePopupAndItsFullFiveSeconds) {
  prompts->ShowPrompt("点播成功"_gbk);
  drive::settle();
  auto w = prompts->shown()->window();
  seconds(3);
  prompts->ShowPrompt("您的歌曲"_gbk);
  drive::settle();
  EXPECT_EQ(prompts->shown()->window(), w);
  EXPECT_EQ(w->label("透明标签2").text(), "您的歌曲"_gbk);
  seconds(4);
  EXPECT_FALSE(w->destroyed());
  seconds(1);
  EXPECT_TRUE(w->destroyed());
}

TEST_F(PromptPopupTest, APromptAfterTheLastOneLeftGetsANewPopup) {
  prompts->ShowPrompt("点播成功"_gbk);
  drive::settle();
  auto first = prompts->shown()->window();
  seconds(5);
  ASSERT_TRUE(first->destroyed());
  prompts->ShowPrompt("您的歌曲"_gbk);
  drive::settle();
  ASSERT_NE(prompts->shown(), nullptr);
  EXPECT_NE(prompts->shown()->window(), first);
  EXPECT_FALSE(prompts->shown()->win().destroyed());
}

}  // namespace
}  // namespace hall::testing
