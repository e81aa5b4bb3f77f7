/*
 * Plays a randomly chosen song while no requests wait. idle_play_tick counts seconds while the
 * request list 超级列表框1 is empty and 选择框4 is ticked. When the count equals the number in 编辑框7, it
 * queues a pick after any pending announcements. 组合框2 chooses the source: either the song folder
 * or the idle list 超级列表框5. That list is stored as a tick list in edb\edb.dat; load_idle_play_list
 * reads it, and each add or delete rewrites it whole.
 */
#include "server/songs/idle_play.h"

#include <vector>

#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "server/core/hall_server.h"
#include "server/songs/song_playback.h"
#include "server/songs/song_service.h"
#include "server/voice/voice.h"
#include "shared/tick_list.h"

namespace hall {
namespace {

constexpr int kSourceLibrary = 0;
constexpr int kSourceList = 1;

ui::ListView& idle_list(HallServer& s) { return s.win().list("超级列表框5"); }

Text idle_list_file() { return program_dir() + "\\edb\\edb.dat"_gbk; }

Text idle_caption(const Text& what) { return "无人点歌服务端随机播放:"_gbk + what; }

// Shows the row count of the idle list in 透明标签72.
void show_idle_count(HallServer& s) {
  s.win().label("透明标签72").set_text("共有"_gbk + to_text(idle_list(s).row_count()) + "歌曲"_gbk);
}

// The file holds the list whole; written atomically so a crash mid-write
// cannot lose the earlier rows.
void rewrite_idle_list_file(HallServer& s) {
  ui::ListView& list = idle_list(s);
  std::vector<Text> paths;
  // Only column 0, the full path, is stored.
  for (int row = 0; row < list.row_count(); ++row) paths.push_back(list.cell(row, 0));
  file_write_all(idle_list_file(), tick_list_write(paths).gbk());
}

std::vector<Text> library_song_files(HallServer& s) {
  std::vector<Text> names;
  Text pattern = song_file_of(s, Text::from_gbk("*"));
  // file_find and file_find_next share search state, which file_find_end closes.
  for (Text name = file_find(pattern); !name.empty(); name = file_find_next()) names.push_back(name);
  file_find_end();
  return names;
}

// A request that started while pending messages were handled keeps the
// player: the idle pick must not replace it.
bool request_took_over(HallServer& s) {
  // A request has taken over when requests are queued and the player is playing or paused, or when
  // 选择框2 is ticked.
  int state = s.song_player.media_state();
  return s.win().list("超级列表框1").row_count() > 0 &&
         (state == kMediaPlaying || state == kMediaPaused || s.win().check("选择框2").ticked());
}

void play_from_library(HallServer& s) {
  // Lets pending events run first; a request started during them is caught by the check that
  // follows.
  process_events();
  if (request_took_over(s)) return;  // its own start keeps 时钟3 running
  // Stops 时钟3 before a pick is attempted, so on an empty source it stays stopped.
  s.timer("时钟3").set_interval(0);
  std::vector<Text> names = library_song_files(s);
  if (names.empty()) return;  // 时钟3 stays stopped until a request plays
  random_seed();
  // Draws 1..n and subtracts one; with 3 files this gives index 0, 1 or 2.
  const Text& name = names[static_cast<size_t>(random_int(1, static_cast<long long>(names.size())) - 1)];
  s.win().label("透明标签1").set_text(idle_caption(name));
  open_and_play_song(s, song_folder_of(s) + name);
  s.timer("时钟11").set_interval(1000);
  s.timer("时钟4").set_interval(1000);
}

void play_from_list(HallServer& s) {
  process_events();
  if (request_took_over(s)) return;  // its own start keeps 时钟3 running
  s.timer("时钟3").set_interval(0);
  ui::ListView& list = idle_list(s);
  // An emptied list has nothing to draw: idle play rests like an empty
  // song folder until a request plays.
  if (list.row_count() == 0) return;
  random_seed();
  // Draws a row from 0 to row_count - 1 and plays that row's stored path.
  Text path = list.cell(static_cast<int>(random_int(0, list.row_count() - 1)), 0);
  open_and_play_song(s, path);
  s.win().label("透明标签1").set_text(idle_caption(path));
  s.timer("时钟4").set_interval(1000);
  s.timer("时钟11").set_interval(1000);
}

}  // namespace

void idle_play_tick(HallServer& s) {
  // During rest hours the counter is frozen.
  if (s.g.rest_hour_flag == 1) return;
  ui::Window& w = s.win();
  // Any queued request restarts the idle count from zero.
  if (w.list("超级列表框1").row_count() > 0) {
    s.g.idle_seconds = 0;
    return;
  }
  s.g.idle_seconds += 1;
  if (!w.check("选择框4").ticked()) {
    s.timer("时钟3").set_interval(0);
    return;
  }
  // The song fires only on the exact matching second; with 编辑框7 at 30 it is the 30th tick, and
  // after that the count passes 30 and does not fire again until reset.
  if (s.g.idle_seconds != to_int(w.edit("编辑框7").text())) return;
  int source = w.combo("组合框2").current();
  // An idle song never starts over a spoken announcement.
  HallServer* p = &s;
  // The pointer is captured because the callback runs later, so the server must outlive it; a
  // source other than 0 or 1 plays nothing.
  if (source == kSourceLibrary) after_announcements(s, "idle", [p] { play_from_library(*p); });
  if (source == kSourceList) after_announcements(s, "idle", [p] { play_from_list(*p); });
}

void load_idle_play_list(HallServer& s) {
  ui::ListView& list = idle_list(s);
  list.clear();
  Text content = Text::from_gbk(file_read_all(idle_list_file()));
  for (const Text& path : tick_list_read(content)) list.append_row(path);
  show_idle_count(s);
}

void choose_idle_play_source(HallServer& s) {
  ui::ComboBox& source = s.win().combo("组合框2");
  // Choosing the list source while the list is empty reverts the choice to the library and
  // explains why.
  if (source.current() == kSourceList && idle_list(s).row_count() == 0) {
    source.set_current(kSourceLibrary);
    ui::message_box("请先在列表中选取您要随即播放的歌曲!"_gbk, ui::kInformationBox, "提示!"_gbk);
  }
}

void add_idle_songs(HallServer& s) {
  std::vector<Text> chosen = ui::multi_file_dialog("请选择文件"_gbk, "音乐文件（*.mp3）|*.mp3"_gbk,
                                                   program_dir() + "\\歌曲"_gbk);
  ui::ListView& list = idle_list(s);
  // Paths are appended in the order the dialog returns them, and duplicates are kept.
  for (const Text& path : chosen) list.append_row(path);
  rewrite_idle_list_file(s);
  show_idle_count(s);
}

void delete_idle_songs(HallServer& s) {
  ui::ListView& list = idle_list(s);
  std::vector<int> rows = list.selected_rows();
  if (rows.empty()) {
    ui::message_box("请先选择您要删除的歌曲!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  Text names;
  // The chosen paths are joined with CRLF to show in the confirmation box.
  for (int row : rows) names = names + list.cell(row, 0) + Text::from_gbk("\r\n");
  Text question = "您确定要删除这"_gbk + to_text(static_cast<int>(rows.size())) + "歌曲?\r\n\r\n"_gbk + names;
  if (ui::message_box(question, ui::kQuestionBox, "确定?"_gbk) == ui::kYes) {
    list.delete_rows(rows);
  }
  // The file is rewritten whatever the answer was, so it always mirrors the list.
  rewrite_idle_list_file(s);
  show_idle_count(s);
}

void wire_idle_play(HallServer& s) {
  ui::Window& w = s.win();
  HallServer* p = &s;
  // The menu items and the buttons share the same add and delete handlers.
  w.combo("组合框2").on_selection_changed = [p] { choose_idle_play_source(*p); };
  w.menu("菜单五").item("添加").on_chosen = [p] { add_idle_songs(*p); };
  w.button("超级按钮21").on_click = [p] { add_idle_songs(*p); };
  w.menu("菜单五").item("删除选中歌曲").on_chosen = [p] { delete_idle_songs(*p); };
  w.button("超级按钮22").on_click = [p] { delete_idle_songs(*p); };
}

}  // namespace hall
