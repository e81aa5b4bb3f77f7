// The song pages: the song list, search, request, web search, play list and
// the hidden features.
#include "clients/songdesk/song_desk.h"
#include "platform/net/host_name.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/row_batches.h"
#include "platform/ui/url.h"
#include "shared/hall_message.h"
#include "shared/tick_list.h"

namespace hall::songdesk {

const char* const kWebSearchHost = "http://mp3.baidu.com";

namespace {

constexpr int kSongPicture = 1;
constexpr int kPlayListPicture = 7;

// Every element as a row, in a few large steps. Runs on a worker as well:
// control writes are posted to the user-interface thread in order.
void append_rows(ui::ListView& list, const std::vector<Text>& elements, int picture) {
  ui::RowBatches rows([&](ui::RowBatches::Rows slice) { list.append_rows(std::move(slice), picture); });
  for (const Text& e : elements) rows.add({e});
  rows.flush();
}

}  // namespace

void SongDesk::fill_song_list(const Bytes& payload) {
  // The hidden box shows the list as before, in one write, so that two fills
  // never mix their texts there; the titles come from this fill's own copy.
  Text titles_text = to_text(payload);
  win().edit("编辑框1").set_text(titles_text);
  ui::ListView& list = win().list("超级列表框1");
  append_rows(list, tick_list_read(titles_text), kSongPicture);
  win().label("透明标签4").set_text("服务器共有"_gbk + to_text(list.row_count()) + "首歌曲."_gbk);
}

void SongDesk::apply_hide_flags(const Text& flags) {
  ui::TabControl& pages = win().tabs("高级选择夹2");
  if (flags == "11"_gbk || flags == "10"_gbk) {
    win().button("超级按钮3").set_visible(false);
    ui::Button& about = win().button("超级按钮4");
    about.move(about.left(), 231);
    pages.hide_page(2);
  }
  if (flags == "11"_gbk || flags == "01"_gbk) pages.hide_page(1);
}

ui::ListView& SongDesk::list_of_last_search() {
  bool searched = !win().label("透明标签5").text().empty();
  return win().list(searched ? "超级列表框2" : "超级列表框1");
}

void SongDesk::request_selected_song() {
  ui::ListView& full = win().list("超级列表框1");
  ui::ListView& found = win().list("超级列表框2");
  if (full.visible() && found.visible()) return;
  ui::ListView& shown = full.visible() ? full : found;
  if (shown.selected_row() == -1) {
    ui::message_box("请先选择您要点播的歌曲!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  // The server first says whether this PC has a song queued already.
  tcp_client_send(frame.client1, make_message("机名"_gbk, local_host_name()));
}

void SongDesk::send_song_request() {
  ui::ListView& list = list_of_last_search();
  Text song = list.cell(list.selected_row(), 0);
  ui::ComboBox& targets = win().combo("组合框1");
  Text target = targets.item_text(targets.current());
  tcp_client_send(frame.client1, make_message("点播歌名"_gbk,
                                              song + tick_separator() + target + tick_separator()));
}

void SongDesk::search_songs() {
  ui::Window& w = win();
  ui::ListView& full = w.list("超级列表框1");
  ui::ListView& found = w.list("超级列表框2");
  w.button("超级按钮1").set_disabled(true);
  found.clear();
  full.set_visible(false);
  found.set_visible(true);
  Text wanted = w.edit("编辑框2").text();
  // One snapshot of the full list instead of a wait per row.
  ui::RowBatches rows([&](ui::RowBatches::Rows slice) { found.append_rows(std::move(slice), kSongPicture); });
  for (Text& title : full.column_cells(0))
    if (wanted.empty() || text_find(title, wanted) != 0) rows.add({std::move(title)});
  rows.flush();
  w.button("超级按钮1").set_disabled(false);
  w.label("透明标签5").set_text("共找到"_gbk + to_text(found.row_count()) + "首歌曲!"_gbk);
}

void SongDesk::show_list_popup(const char* list) {
  if (win().list(list).selected_row() < 0) return;
  win().menu_popup("菜单", ui::mouse_x(), ui::mouse_y());
}

void SongDesk::search_song_on_web() {
  ui::ListView& list = list_of_last_search();
  Text title = list.cell(list.selected_row(), 0);
  ui::open_url(Text::from_utf8(kWebSearchHost) + "/m?f=ms&tn=baidump3&ct=134217728&lf=&rn=&word="_gbk + title +
               "&lm=-1"_gbk);
}

void SongDesk::request_play_list() {
  if (win().tabs("高级选择夹2").current_page() == 3) tcp_client_send(frame.client1, make_message("播放列表"_gbk));
}

// The refresh button sits on the play-list page: it asks again directly.
// Switching away and back would queue two page-change events that both see
// page 3 once they run, and so ask twice.
void SongDesk::refresh_play_list() { tcp_client_send(frame.client1, make_message("播放列表"_gbk)); }

void SongDesk::switch_song_page(int page) { win().tabs("高级选择夹2").set_current_page(page); }

void SongDesk::fill_play_list(const Text& payload) {
  ui::EditBox& buffer = win().edit("编辑框3");
  buffer.set_text(Text());
  buffer.append(payload);
  std::vector<Text> entries = tick_list_read(buffer.text());
  ui::ListView& list = win().list("超级列表框3");
  list.clear();
  append_rows(list, entries, kPlayListPicture);
  win().label("透明标签6").set_text("目前有"_gbk + to_text(list.row_count()) + "位顾客在点播歌曲!"_gbk);
}

}  // namespace hall::songdesk
