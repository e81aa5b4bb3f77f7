// Worker threads write controls only through the user-interface thread;
// writes for a window that has been destroyed are dropped.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/text/text_ops.h"
#include "tests/component/ui/ui_fixture.h"

namespace hall::ui::testing {
namespace {

WindowSpec song_page() {
  WindowSpec s;
  s.name = "SongDeskWindow";
  s.controls = {ControlSpec{Kind::ListView, "超级列表框1", 5, 5, 300, 300}.with_flags(kNamesOnly),
                ControlSpec{Kind::TransparentLabel, "透明标签4", 5, 310, 300, 20},
                ControlSpec{Kind::EditBox, "编辑框1", 0, 0, 10, 10, {}, kHidden}};
  return s;
}

// Waits on the user-interface thread, serving its events, until done.
void serve_until(const std::atomic<bool>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done && std::chrono::steady_clock::now() < until) drive::settle();
  drive::settle();
}

TEST_F(UiTest, WorkerFillsAListAndReadsBackItsOwnWrites) {
  auto w = open(song_page());
  std::atomic<bool> done{false};
  int seen_rows = -1;
  Text seen_buffer;
  std::thread worker([w, &done, &seen_rows, &seen_buffer] {
    EditBox& buf = w->edit("编辑框1");
    buf.set_text(Text());
    buf.append("√七里香√青花瓷"_gbk);
    seen_buffer = buf.text();
    ListView& l = w->list("超级列表框1");
    for (int i = 0; i < 500; ++i) l.append_row(to_text(i));
    seen_rows = l.row_count();  // a read waits for the writes before it
    w->label("透明标签4").set_text("服务器共有500首歌曲."_gbk);
    done = true;
  });
  serve_until(done);
  worker.join();
  drive::settle();
  EXPECT_EQ(seen_buffer, "√七里香√青花瓷"_gbk);
  EXPECT_EQ(seen_rows, 500);
  EXPECT_EQ(w->list("超级列表框1").cell(499, 0), to_text(499));
  EXPECT_EQ(w->label("透明标签4").text(), "服务器共有500首歌曲."_gbk);
}

TEST_F(UiTest, WritesForADestroyedWindowAreDropped) {
  auto w = Window::create(song_page());
  window_load(w, false);
  std::atomic<bool> go{false}, done{false};
  int rows_after = -1;
  std::thread worker([w, &go, &done, &rows_after] {
    while (!go) std::this_thread::yield();
    ListView& l = w->list("超级列表框1");
    for (int i = 0; i < 100; ++i) l.append_row("迟到的歌"_gbk);
    rows_after = l.row_count();
    w->label("透明标签4").set_text("太迟了"_gbk);
    done = true;
  });
  w->list("超级列表框1").append_row("第一首"_gbk);
  window_destroy(*w);  // the user closed the window while the worker runs
  go = true;
  serve_until(done);
  worker.join();
  drive::settle();
  EXPECT_EQ(rows_after, 0);  // reads of a gone window are empty
  EXPECT_FALSE(w->list("超级列表框1").alive());
  EXPECT_EQ(w->label("透明标签4").text(), Text());
}

TEST_F(UiTest, WritesPostedBeforeTheWindowGoesAreDroppedWhenTheyArrive) {
  auto w = Window::create(song_page());
  window_load(w, false);
  std::atomic<bool> posted{false};
  std::thread worker([w, &posted] {
    for (int i = 0; i < 50; ++i) w->list("超级列表框1").append_row("歌"_gbk);
    posted = true;
  });
  while (!posted) std::this_thread::yield();  // posted, none delivered yet
  window_destroy(*w);
  worker.join();
  std::weak_ptr<Window> weak = w;
  w.reset();  // the worker's copy went with it: the posts keep the controls alive
  drive::settle();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace hall::ui::testing

namespace hall::ui::testing {
namespace {

TEST_F(UiTest, AWorkerMayDropTheLastHandle) {
  auto w = Window::create(song_page());
  window_load(w, false);
  std::atomic<bool> done{false};
  std::thread worker([w = std::move(w), &done]() mutable {
    w->list("超级列表框1").append_row("歌"_gbk);
    w.reset();  // the window goes with the worker's handle
    done = true;
  });
  serve_until(done);
  worker.join();
  drive::settle();
  for (QWidget* t : QApplication::topLevelWidgets()) {
    EXPECT_NE(t->objectName(), QLatin1String("SongDeskWindow"));
  }
}

}  // namespace
}  // namespace hall::ui::testing
