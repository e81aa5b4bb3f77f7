/*
 * Lists the song-add requests kept in Music.edb in 超级列表框7, either all of them or only those whose
 * 日期 matches the day chosen in 日期框1, and can empty the file after the user confirms. Each listing
 * reads the whole file once through applications, which keeps the records a predicate accepts, and
 * show_applications then replaces every row of the list. While the modal window runs, a weak
 * reference to it lets song_applications_window reach it.
 */
#include "server/songs/song_applications_window.h"

#include "platform/text/date_time.h"
#include "platform/text/text_ops.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/row_batches.h"
#include "platform/ui/window_spec.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"

namespace hall {
namespace {

using ui::ControlSpec;
using ui::Kind;

// Set only while open_song_applications_window waits in window_load, so lock() gives null at every
// other time.
std::weak_ptr<ui::Window> open_window;

ui::WindowSpec song_applications_spec() {
  ui::WindowSpec s;
  s.name = "SongApplicationWindow";
  s.caption = "申请加歌管理:"_gbk;
  s.width = 420;
  s.height = 340;
  s.controls = {
      ControlSpec{Kind::ListView, "超级列表框7", 10, 10, 400, 250}.with_columns(
          {{"歌曲名称"_gbk, 250}, {"日期"_gbk, 120}}),
      ControlSpec{Kind::DateBox, "日期框1", 10, 270, 130, 24},
      ControlSpec{Kind::ImageButton, "超级按钮4", 150, 269, 70, 26, "查找"_gbk}.with_picture("search"),
      ControlSpec{Kind::ImageButton, "超级按钮3", 10, 304, 140, 26, "显示全部申请记录"_gbk}.with_picture("list"),
      ControlSpec{Kind::ImageButton, "超级按钮2", 160, 304, 140, 26, "清空所有申请记录"_gbk}.with_picture("clear"),
      ControlSpec{Kind::ImageButton, "超级按钮1", 310, 304, 100, 26, "关闭"_gbk}.with_picture("exit"),
  };
  return s;
}

// 歌曲名称 and 日期 of the records of Music.edb for which `keep` holds, in
// file order, read in one pass.
ui::RowBatches::Rows applications(const std::function<bool(const Text& date)>& keep) {
  ui::RowBatches::Rows rows;
  RecordFile music = open_record_file("Music.edb"_gbk);
  music.walk([&](RecordFile& f) {
    Text date = db_read_field(f, "日期"_gbk);
    if (keep(date)) rows.push_back({db_read_field(f, "歌曲名称"_gbk), std::move(date)});
  });
  return rows;
}

void show_applications(ui::Window& w, ui::RowBatches::Rows rows) {
  ui::ListView& list = w.list("超级列表框7");
  list.clear();
  list.append_rows(std::move(rows));
}

}  // namespace

void list_song_applications(ui::Window& w) {
  show_applications(w, applications([](const Text&) { return true; }));
}

// The day comes from 日期框1. The check is exact text equality, so a record matches only if its 日期
// text is written the same way.
void find_song_applications_by_date(ui::Window& w) {
  // The same date text the service channel stores with each request.
  Text day = to_text(date_of(w.date("日期框1").value()));
  show_applications(w, applications([&day](const Text& date) { return date == day; }));
}

void clear_song_applications(ui::Window& w) {
  int answer = ui::message_box("您是否要清空所有申请加歌记录?"_gbk, ui::kQuestionBox, "确认"_gbk);
  // Any answer but kYes leaves both the list and Music.edb as they are.
  if (answer != ui::kYes) return;
  w.list("超级列表框7").clear();
  RecordFile music = open_record_file("Music.edb"_gbk);
  db_zap(music);
  db_close(music);
}

std::shared_ptr<ui::Window> make_song_applications_window() {
  auto w = ui::Window::create(song_applications_spec());
  ui::Window* win = w.get();
  // When the window is created it lists every request, exactly as 超级按钮3 does.
  w->on_created = [win] { list_song_applications(*win); };
  w->button("超级按钮3").on_click = [win] { list_song_applications(*win); };
  w->button("超级按钮4").on_click = [win] { find_song_applications_by_date(*win); };
  w->button("超级按钮2").on_click = [win] { clear_song_applications(*win); };
  w->button("超级按钮1").on_click = [win] { ui::window_destroy(*win); };
  return w;
}

void open_song_applications_window(HallServer&) {
  auto w = make_song_applications_window();
  open_window = w;
  ui::window_load(w, true);
  // Runs only after the modal window has closed, so later calls to song_applications_window return
  // null.
  open_window.reset();
}

std::shared_ptr<ui::Window> song_applications_window() { return open_window.lock(); }

}  // namespace hall
