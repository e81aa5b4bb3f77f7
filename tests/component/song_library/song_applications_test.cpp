// The song-add requests window over Music.edb.
#include <gtest/gtest.h>

#include "platform/text/date_time.h"
#include "platform/ui/date_box.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/core/record_files.h"
#include "server/songs/song_applications_window.h"
#include "song_folder_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {
namespace {

class SongApplications : public SongFolderTest {
 protected:
  // Two different local days, so the date filter below can tell their requests apart.
  const DateTime day1 = DateTime::from_local(2026, 12, 11, 10, 30);
  const DateTime day2 = DateTime::from_local(2026, 12, 12, 23, 59);

  // A request sent as songdesk sends it, at `when`.
  void apply(const char* song, DateTime when) {
    // Each stored request takes its date from the simulated clock, which is why the rows show d1
    // or d2.
    clock->set_now(when);
    WireClient c;
    ASSERT_TRUE(c.connect(service_port()));
    ASSERT_TRUE(c.send(("申请加歌"_gbk + Text::from_utf8(song)).gbk()));
    auto reply = c.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(Text::from_gbk(*reply), "申请成功!"_gbk);
  }
  std::vector<std::vector<Text>> rows(ui::Window& w) {
    std::vector<std::vector<Text>> r;
    ui::ListView& l = w.list("超级列表框7");
    for (int i = 0; i < l.row_count(); ++i) r.push_back({l.cell(i, 0), l.cell(i, 1)});
    return r;
  }
  // Counts the records in Music.edb itself, so clearing is checked on disk and not only in the
  // list.
  int64_t stored() {
    RecordFile music = open_record_file("Music.edb"_gbk);
    return db_record_count(music);
  }
};

TEST_F(SongApplications, ListsAllOrOneDayAndClearsAfterYes) {
  start();
  apply("新歌", day1);
  apply("老歌", day2);
  apply("新歌", day1);  // no duplicate check
  const Text d1 = "2026-12-11"_gbk, d2 = "2026-12-12"_gbk;

  auto w = make_song_applications_window();
  ui::window_load(w, false);
  using R = std::vector<std::vector<Text>>;
  // Rows keep the order the requests came in, the repeated one included.
  EXPECT_EQ(rows(*w), (R{{"新歌"_gbk, d1}, {"老歌"_gbk, d2}, {"新歌"_gbk, d1}}));

  w->date("日期框1").set_value(day1);
  // 超级按钮4 lists only the requests whose day matches the date box; 超级按钮3 lists them all again.
  ui::drive::click(w->button("超级按钮4"));
  EXPECT_EQ(rows(*w), (R{{"新歌"_gbk, d1}, {"新歌"_gbk, d1}}));
  w->date("日期框1").set_value(DateTime::from_local(2026, 12, 10));
  ui::drive::click(w->button("超级按钮4"));
  EXPECT_EQ(rows(*w), R{});
  ui::drive::click(w->button("超级按钮3"));
  EXPECT_EQ(rows(*w).size(), 3u);

  // No keeps everything.
  dialogs->answer_next(ui::kNo);
  // The answer is queued before the click, since 超级按钮2 asks for confirmation before it clears
  // anything.
  ui::drive::click(w->button("超级按钮2"));
  EXPECT_EQ(dialogs->last().text, "您是否要清空所有申请加歌记录?"_gbk);
  EXPECT_EQ(dialogs->last().style, 36);
  EXPECT_EQ(dialogs->last().title, "确认"_gbk);
  EXPECT_EQ(rows(*w).size(), 3u);
  EXPECT_EQ(stored(), 3);

  dialogs->answer_next(ui::kYes);
  // Yes empties both the list and the stored file.
  ui::drive::click(w->button("超级按钮2"));
  EXPECT_EQ(rows(*w), R{});
  EXPECT_EQ(stored(), 0);

  // A later request shows at the next listing.
  apply("又一首", day2);
  ui::drive::click(w->button("超级按钮3"));
  EXPECT_EQ(rows(*w), (R{{"又一首"_gbk, d2}}));
  // 超级按钮1 closes the window and destroys it.
  ui::drive::click(w->button("超级按钮1"));
  EXPECT_TRUE(w->destroyed());
}

TEST_F(SongApplications, TheConsoleButtonOpensTheWindowModal) {
  start();
  apply("新歌", day1);
  bool seen = false;
  // The window is modal, so the click below does not return while it is open: these checks are
  // queued to run inside it, and closing it lets the click return.
  ui::drive::later([&] {
    auto w = song_applications_window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->caption(), "申请加歌管理:"_gbk);
    EXPECT_EQ(w->list("超级列表框7").row_count(), 1);
    seen = true;
    ui::drive::click(w->button("超级按钮1"));
  });
  ui::drive::click(win().button("超级按钮11"));
  EXPECT_TRUE(seen);
  // Once the window is closed, no song applications window is left.
  EXPECT_FALSE(song_applications_window());
}

}  // namespace
}  // namespace hall::testing
