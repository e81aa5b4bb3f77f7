// LocalSongWindow. The scans and searches run on worker threads and hand
// every write to the user-interface thread; once the window is closed a
// worker stops at its next file and its late writes are dropped, so it never
// writes into a closed window. A newer scan or search of the window
// supersedes an older one still running, so two jobs never mix rows.
#include "server/songs/local_song_window.h"

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/events/thread_start.h"
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menu.h"
#include "platform/ui/row_batches.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_spec.h"
#include "server/core/console_shell.h"
#include "server/core/hall_server.h"
#include "server/songs/id3v1_tag.h"
#include "server/songs/song_library.h"

namespace hall {
namespace {

using ui::ControlSpec;
using ui::Kind;
using WindowRef = std::shared_ptr<ui::Window>;

constexpr const char* kFullList = "超级列表框4";
constexpr const char* kResults = "超级列表框6";
constexpr const char* kCount = "透明标签1";
constexpr int kSongsPage = 5;

// What the workers of one window share with it.
struct Jobs {
  std::atomic<bool> closed{false};
  std::atomic<unsigned> latest_scan{0};
  std::atomic<unsigned> latest_search{0};
};
using JobsRef = std::shared_ptr<Jobs>;

std::weak_ptr<ui::Window> open_window;

ui::WindowSpec local_song_spec() {
  const std::vector<ui::Column> columns = {{"歌曲名称"_gbk, 200}, {"歌手"_gbk, 70}, {"专辑"_gbk, 150}};
  ui::WindowSpec s;
  s.name = "LocalSongWindow";
  s.caption = "本地歌曲管理"_gbk;
  s.width = 469;
  s.height = 452;
  s.controls = {
      ControlSpec{Kind::TransparentLabel, kCount, 137, 7, 183, 16},
      ControlSpec{Kind::ListView, kFullList, 3, 28, 458, 320}.with_columns(columns).with_flags(ui::kMultiSelect),
      ControlSpec{Kind::ListView, kResults, 4, 28, 458, 320}.with_columns(columns).with_flags(ui::kMultiSelect),
      ControlSpec{Kind::EditBox, "编辑框6", 214, 362, 152, 18},
      ControlSpec{Kind::ImageButton, "超级按钮19", 369, 359, 71, 24, "搜索"_gbk}.with_picture("search"),
      ControlSpec{Kind::TransparentLabel, "透明标签71", 19, 362, 181, 29,
                  "您可以通过Ctrl键或拖拉的方式对多选歌曲进行操作!"_gbk},
      ControlSpec{Kind::TransparentLabel, "透明标签4", 14, 394, 56, 24, "歌曲名称:"_gbk},
      ControlSpec{Kind::EditBox, "编辑框10", 72, 398, 192, 18},
      ControlSpec{Kind::ImageButton, "删除歌", 276, 396, 44, 24, "删除"_gbk}.with_picture("delete"),
      ControlSpec{Kind::ImageButton, "超级按钮16", 370, 395, 69, 24, "修改"_gbk}.with_picture("edit"),
      ControlSpec{Kind::EditBox, "编辑框16", 136, 168, 208, 96}.with_flags(ui::kHidden | ui::kMultiLine),
  };
  s.menus = {ui::MenuSpec{"菜单", "菜单"_gbk, {ui::MenuItemSpec{"删除选中歌曲"_gbk}}, false}};
  return s;
}

Text song_folder() { return program_dir() + "\\歌曲\\"_gbk; }

Text library_count_text(int n) { return "服务端共有歌曲:"_gbk + to_text(n) + "首歌!"_gbk; }
Text rows_left_text(int n) { return "服务端共有"_gbk + to_text(n) + "首歌曲!"_gbk; }
Text found_text(int n) { return "共找到"_gbk + to_text(n) + "首歌曲!"_gbk; }

// scan_local_songs (with_album, shows the full list) and scan_song_folder
// (artist only, visibility left alone): the folder's MP3 files into 超级列表框4.
void scan_into_full_list(const WindowRef& w, const JobsRef& jobs, const Text& folder, bool with_album) {
  unsigned job = ++jobs->latest_scan;
  auto live = [jobs, job] { return !jobs->closed && job == jobs->latest_scan; };
  if (with_album)
    post_to_ui_thread([w, live] {
      if (!live()) return;
      w->list(kResults).set_visible(false);
      w->list(kFullList).set_visible(true);
    });
  ui::RowBatches rows([&](ui::RowBatches::Rows slice) {
    post_to_ui_thread([w, live, slice = std::move(slice)]() mutable {
      if (live()) w->list(kFullList).append_rows(std::move(slice));
    });
  });
  for (Text f = file_find(folder + "*.mp3"_gbk); !f.empty(); f = file_find_next()) {
    if (!live()) break;
    std::optional<Id3v1Tag> tag = read_id3v1_tag(folder + f);
    rows.add({f, tag ? tag->artist : Text(), tag && with_album ? tag->album : Text()});
  }
  file_find_end();
  rows.flush();
  post_to_ui_thread([w, live] {
    if (live()) w->label(kCount).set_text(library_count_text(w->list(kFullList).row_count()));
  });
}

// search_local_songs: rows of 超级列表框4 whose title contains 编辑框6 go
// to 超级列表框6 with their artist and album.
void search_into_results(const WindowRef& w, const JobsRef& jobs) {
  unsigned job = ++jobs->latest_search;
  auto live = [jobs, job] { return !jobs->closed && job == jobs->latest_search; };
  post_to_ui_thread([w, live] {
    if (!live()) return;
    w->list(kResults).clear();
    w->list(kFullList).set_visible(false);
    w->list(kResults).set_visible(true);
  });
  Text needle = ui::read_on_ui<Text>([&w] { return w->edit("编辑框6").text(); });
  // One snapshot of the full list (reads wait for the user-interface thread).
  ui::ListView& full = w->list(kFullList);
  std::vector<Text> titles, artists, albums;
  ui::run_read([&] {
    titles = full.column_cells(0);
    artists = full.column_cells(1);
    albums = full.column_cells(2);
  });
  ui::RowBatches::Rows found;
  for (size_t r = 0; r < titles.size() && r < artists.size() && r < albums.size(); ++r)
    if (gbk_contains(titles[r], needle)) found.push_back({titles[r], artists[r], albums[r]});
  post_to_ui_thread([w, live, found = std::move(found)]() mutable {
    if (!live()) return;
    ui::ListView& results = w->list(kResults);
    results.append_rows(std::move(found));
    w->label(kCount).set_text(found_text(results.row_count()));
  });
}

void start_scan(ui::Window& w, const JobsRef& jobs, bool with_album) {
  thread_start([w = w.shared_from_this(), jobs, folder = song_folder(), with_album] {
    scan_into_full_list(w, jobs, folder, with_album);
  });
}

void start_search(ui::Window& w, const JobsRef& jobs) {
  thread_start([w = w.shared_from_this(), jobs] { search_into_results(w, jobs); });
}

ui::ListView& list_in_use(ui::Window& w) {
  return w.list(kFullList).visible() ? w.list(kFullList) : w.list(kResults);
}

void echo_selected_title(ui::Window& w, ui::ListView& list) {
  int row = list.selected_row();
  if (row >= 0) w.edit("编辑框10").set_text(list.cell(row, 0));
}

void show_list_popup(ui::Window& w, ui::ListView& list) {
  if (list.selected_row() >= 0) w.menu_popup("菜单", ui::mouse_x(), ui::mouse_y());
}

bool ends_in_mp3(const Text& name) { return text_ends_with(name, Text::from_gbk(".mp3")); }

}  // namespace

bool is_bare_song_name(const Text& name) { return is_bare_name(name); }

static void delete_local_songs(HallServer& s, ui::Window& w, const JobsRef& jobs) {
  ui::ListView& list = list_in_use(w);
  bool on_full_list = &list == &w.list(kFullList);
  std::vector<int> rows = list.selected_rows();
  if (rows.empty()) {
    ui::message_box("请先选择您要删除的歌曲!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  ui::EditBox& names = w.edit("编辑框16");
  names.set_text(Text());
  std::vector<Text> titles;
  for (int r : rows) {
    titles.push_back(list.cell(r, 0));
    names.append(titles.back() + "\r\n"_gbk);
  }
  Text question = "您确定要删除这"_gbk + to_text(rows.size()) + "歌曲?\r\n\r\n"_gbk + names.text();
  if (ui::message_box(question, ui::kQuestionBox, "确定?"_gbk) != ui::kYes) return;

  // The rows go now, as they go whatever the result (a file left behind
  // is listed again by the next scan); a search may have refilled the list
  // while the question was open, so a row goes only while it holds its title.
  std::vector<int> gone;
  std::vector<Text> files;
  for (size_t i = rows.size(); i-- > 0;) {
    files.push_back(titles[i]);
    if (list.cell(rows[i], 0) == titles[i]) gone.push_back(rows[i]);
  }
  list.delete_rows(gone);
  w.label(kCount).set_text(rows_left_text(list.row_count()));
  names.set_text(Text());
  // The files go on a worker (thousands of them hold a thread for seconds);
  // the folder is read again, for the hidden full list and the library,
  // once they are gone.
  HallServer* server = &s;
  thread_start([files = std::move(files), folder = song_folder(), w = w.shared_from_this(), jobs, on_full_list,
                server, console = s.console] {
    for (const Text& f : files) file_delete(folder + f);
    deliver([w, jobs, on_full_list, server, console] {
      if (console->destroyed()) return;  // the program is ending
      if (!on_full_list && !w->destroyed()) {
        w->list(kFullList).clear();
        start_scan(*w, jobs, false);
      }
      refresh_song_library(*server);
    });
  });
}

static void rename_local_song(HallServer& s, ui::Window& w, const JobsRef& jobs) {
  Text new_name = w.edit("编辑框10").text();
  if (new_name.empty()) {
    ui::message_box("请写入您要修改的文件名!"_gbk, ui::kErrorBox, "失败"_gbk);
    return;
  }
  ui::ListView& list = list_in_use(w);
  bool on_full_list = &list == &w.list(kFullList);
  int row = list.selected_row();
  Text old_name = row >= 0 ? list.cell(row, 0) : Text();
  if (!ends_in_mp3(new_name)) {
    ui::message_box("修改失败!请不要修改扩展名!"_gbk, ui::kErrorBox, "修改失败!"_gbk);
    return;
  }
  const Text folder = song_folder();
  // file_rename never replaces an existing file; a name with a folder in it
  // would move the song out of the song folder.
  bool renamed = row >= 0 && is_bare_song_name(old_name) && is_bare_song_name(new_name) &&
                 file_rename(folder + old_name, folder + new_name);
  if (!renamed) {
    ui::message_box("文件名修改失败!"_gbk, ui::kErrorBox, "修改失败"_gbk);
    return;
  }
  list.set_cell(row, 0, new_name);
  if (!on_full_list) {
    w.list(kFullList).clear();
    start_scan(w, jobs, false);
  }
  refresh_song_library(s);
  ui::message_box("文件名修改成功!"_gbk, ui::kInformationBox, "修改成功"_gbk);
}

std::shared_ptr<ui::Window> make_local_song_window(HallServer& s) {
  auto w = ui::Window::create(local_song_spec());
  auto jobs = std::make_shared<Jobs>();
  ui::Window* win = w.get();
  HallServer* server = &s;
  w->on_created = [win, jobs] {  // start_local_song_window
    win->list(kResults).set_visible(false);
    start_scan(*win, jobs, true);
  };
  w->on_destroyed = [jobs] {
    jobs->closed = true;
  };
  for (const char* name : {kFullList, kResults}) {
    ui::ListView* list = &w->list(name);
    list->on_row_selected = [win, list] { echo_selected_title(*win, *list); };
    list->on_right_click = [win, list] { show_list_popup(*win, *list); };
  }
  w->button("删除歌").on_click = [server, win, jobs] { delete_local_songs(*server, *win, jobs); };
  w->menu("菜单").item("删除选中歌曲").on_chosen = [server, win, jobs] { delete_local_songs(*server, *win, jobs); };
  w->button("超级按钮16").on_click = [server, win, jobs] { rename_local_song(*server, *win, jobs); };
  w->button("超级按钮19").on_click = [win, jobs] { start_search(*win, jobs); };
  w->edit("编辑框6").on_key_down = [win, jobs](int key) {
    if (key == 13) start_search(*win, jobs);
  };
  return w;
}

void open_local_song_window(HallServer& s) {
  auto w = make_local_song_window(s);
  open_window = w;
  ui::window_load(w, true);
  open_window.reset();
}

std::shared_ptr<ui::Window> local_song_window() { return open_window.lock(); }

void wire_local_songs(HallServer& s) {
  HallServer* server = &s;
  s.win().button("超级按钮15").on_click = [server] { open_local_song_window(*server); };
  s.win().menu("本地歌曲").item("本地歌曲管理窗口").on_chosen = [server] {
    switch_main_tab(*server, kSongsPage);
    open_local_song_window(*server);
  };
}

}  // namespace hall
