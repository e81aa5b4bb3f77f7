// The console's song library list filled from a folder of 10,000 and
// 20,000 songs at start-up (files warm in the page cache): how long until
// every row is in, and the longest the user-interface thread was away from
// its events meanwhile (what a service reply waits at most). Then a search
// over the full list. Prints figures; asserts nothing about time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "platform/files/files.h"
#include "platform/ui/testing/ui_driver.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {
namespace {

class ListFill : public ConsoleTest {
 protected:
  void make_songs(int n) {
    std::filesystem::path songs = native_path(folder() + "\\歌曲"_gbk);
    std::filesystem::create_directories(songs);
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    for (int i = 0; i < n; ++i)
      std::ofstream(songs / ("歌曲" + std::to_string(i) + ".mp3"), std::ios::binary)
          << std::string(512, '\xff') << tag;
  }
  // Runs events until `done`, timing the longest gap between two ticks of
  // a 1 ms timer.
  template <class F>
  double run_until(F done, double* longest_gap_ms) {
    QElapsedTimer total, gap;
    double longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
      gap.restart();
    });
    total.start();
    gap.start();
    tick.start();
    while (!done() && total.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    *longest_gap_ms = longest;
    return double(total.nsecsElapsed()) / 1e6;
  }
};


TEST_F(ListFill, LibraryOf10000And20000Songs) {
  for (int n : {10000, 20000}) {
    make_songs(n);
    // Warm: the folder read once before.
    for (const auto& e : std::filesystem::directory_iterator(native_path(folder() + "\\歌曲"_gbk))) (void)e;
    QElapsedTimer start_up;
    start_up.start();
    start();
    double start_ms = double(start_up.nsecsElapsed()) / 1e6;
    ui::ListView& list = win().list("超级列表框10");
    double gap = 0;
    double fill_ms = run_until([&] { return list.row_count() >= n; }, &gap);
    std::printf("%d songs: start-up (catalogue) %.0f ms, then library list full after %.0f ms "
                "(%d rows); longest event gap meanwhile %.1f ms\n",
                n, start_ms, fill_ms, list.row_count(), gap);

    win().edit("编辑框21").set_text("9"_gbk);
    ui::drive::click(win().button("超级按钮23"));
    ui::ListView& results = win().list("超级列表框11");
    double search_gap = 0;
    double search_ms = run_until(
        [&] { return results.row_count() > 0 && !win().button("超级按钮23").disabled(); }, &search_gap);
    std::printf("  search \"9\": %d rows after %.0f ms; longest event gap %.1f ms\n", results.row_count(),
                search_ms, search_gap);
    server_.reset();
  }
}

}  // namespace
}  // namespace hall::testing
