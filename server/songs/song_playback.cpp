#include "server/songs/song_playback.h"

#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "server/core/hall_server.h"
#include "server/songs/idle_play.h"
#include "server/songs/song_service.h"
#include "server/voice/voice.h"
#include "shared/hall_message.h"

namespace hall {
namespace {

const char kServerRow[] = "服务器";
constexpr int kQueueRowImage = 8;  // the picture every queue row shows
constexpr int kStartHoldMs = 1000;  // after "您的歌曲", before the queue goes on

ui::ListView& queue_of(HallServer& s) { return s.win().list("超级列表框1"); }
ui::Slider& seek_bar(HallServer& s) { return s.win().slider("滑块条1"); }
ui::CheckBox& busy_box(HallServer& s) { return s.win().check("选择框2"); }

Text request_caption(const Text& machine, const Text& song) {
  if (machine == Text::from_utf8(kServerRow))
    return "正在播放来自"_gbk + "服务器"_gbk + "点播的“"_gbk + song + "”"_gbk;
  return "正在播放来自"_gbk + machine + "号机点播的“"_gbk + song + "”"_gbk;
}

// 9:05 is written 9时5分: no leading zeros.
Text queue_time_text(DateTime t) {
  return to_text(hour_of(t)) + "时"_gbk + to_text(minute_of(t)) + "分"_gbk;
}

// Ends the current song, idle or requested, and moves on to the next
// request: the end of track_playback, also run by the stop button.
void end_current_song(HallServer& s) {
  if (idle_caption_shown(s)) {
    // The head row (if any) is a request that has not played yet.
    s.timer("时钟11").set_interval(0);
    seek_bar(s).set_position(0);
    s.song_player.media_close();
  } else {
    queue_of(s).delete_row(0);
    s.skip_when_started = false;  // a skip pressed meanwhile was this request's
    s.timer("时钟11").set_interval(0);
    seek_bar(s).set_position(0);
    s.song_player.media_close();
    s.win().label("透明标签1").set_text(" 感谢使用Quivelt网吧大厅语音系统"_gbk);
  }
  if (queue_of(s).row_count() > 0) play_next_request(s);
}

// The start as the timeline runs it. A song that does not start drops its
// hold, and the request behind it, which waited on 选择框2, goes on; a skip
// pressed for the request has nothing left to act on.
void run_queued_start(HallServer& s) {
  s.head_start_queued = false;
  if (start_requested_song(s)) return;
  s.skip_when_started = false;
  s.announcer.end_current();
  if (queue_of(s).row_count() > 0) play_next_request(s);
}

}  // namespace

bool idle_caption_shown(HallServer& s) {
  const std::string caption = s.win().label("透明标签1").text().gbk();
  return caption.substr(0, 8) == "无人点歌"_gbk.gbk();
}

Text song_folder_of(HallServer& s) {
  if (text_ends_with(s.g.song_folder_path, Text::from_gbk("\\"))) return s.g.song_folder_path;
  return s.g.song_folder_path + Text::from_gbk("\\");
}

Text song_file_of(HallServer& s, const Text& song_name) {
  return song_folder_of(s) + song_name + Text::from_gbk(".mp3");
}

void open_and_play_song(HallServer& s, const Text& path) {
  seek_bar(s).set_position(0);
  s.song_player.media_open(native_path(path));
  s.song_player.media_play(s.song_player.media_position());
  seek_bar(s).set_range(0, s.song_player.media_length());
}

void play_next_request(HallServer& s) {
  s.timer("时钟3").set_interval(0);
  ui::ListView& queue = queue_of(s);
  if (queue.row_count() == 0) return;
  if (busy_box(s).ticked()) return;
  int state = s.song_player.media_state();
  if (state == kMediaPlaying || state == kMediaPaused) return;
  // A request that has ended but that 时钟11 has not yet seen end is still
  // row 0: end it first, which goes on with the next row.
  if (state == kMediaStopped && !idle_caption_shown(s)) {
    end_current_song(s);
    return;
  }
  if (!file_exists(song_file_of(s, queue.cell(0, 1)))) {
    queue.delete_row(0);
    return;
  }
  HallServer* p = &s;
  // The start and its hold after "您的歌曲" follow the announcement on the
  // announcer.
  Timeline start{{[p] { run_queued_start(*p); }, kStartHoldMs}, {[p] { end_start_hold(*p); }}};
  s.head_start_queued = true;
  s.skip_when_started = false;
  if (queue.cell(0, 0) == Text::from_utf8(kServerRow)) {
    // No announcement, but no second song may start before this one has.
    busy_box(s).set_ticked(true);
    s.announcer.queue(std::move(start));
    return;
  }
  announce_song_request(s, std::move(start));
}

bool start_requested_song(HallServer& s) {
  ui::ListView& queue = queue_of(s);
  seek_bar(s).set_position(0);
  apply_song_volume(s);
  s.song_player.media_open(native_path(song_file_of(s, queue.cell(0, 1))));
  s.song_player.media_play(s.song_player.media_position());
  seek_bar(s).set_range(0, s.song_player.media_length());
  if (s.song_player.media_state() == kMediaClosed) {
    queue.delete_row(0);
    busy_box(s).set_ticked(false);
    return false;
  }
  s.timer("时钟11").set_interval(1000);
  s.win().label("透明标签1").set_text(request_caption(queue.cell(0, 0), queue.cell(0, 1)));
  // "您的歌曲" once per started request; a console row has no address.
  Text address = queue.cell(0, 3);
  if (!address.empty()) tcp_server_send(s.service_server, address, make_message("您的歌曲"_gbk));
  return true;
}

void end_start_hold(HallServer& s) {
  s.timer("时钟3").set_interval(1000);
  s.timer("时钟1").set_interval(1000);
  busy_box(s).set_ticked(false);
  if (s.skip_when_started) {
    s.skip_when_started = false;
    end_current_song(s);
    return;
  }
  // A song that ended within the hold has been ended by 时钟11 while the box
  // was ticked: the next request starts now.
  int state = s.song_player.media_state();
  if (queue_of(s).row_count() > 0 && state != kMediaPlaying && state != kMediaPaused)
    play_next_request(s);
}

void track_playback(HallServer& s) {
  int64_t position = s.song_player.media_position();
  if (position < 0) position = 0;
  seek_bar(s).set_position(static_cast<int>(position / 1000));
  if (s.song_player.media_state() != kMediaStopped) return;
  end_current_song(s);
}

void skip_song(HallServer& s) {
  // Pressed while the head request is on its way, the skip is that
  // request's, as when the console waited for its announcement: it acts
  // once the song has started, never on the next customer's request.
  if (s.head_start_queued) {
    s.skip_when_started = true;
    return;
  }
  end_current_song(s);
}

void watch_song_end(HallServer& s) {
  if (s.song_player.media_state() != kMediaClosed) return;
  if (queue_of(s).row_count() > 0) {
    s.timer("时钟4").set_interval(0);
    s.g.idle_seconds = 0;
    play_next_request(s);
    return;
  }
  // The next idle tick reaches the delay and starts the next idle song.
  s.g.idle_seconds = to_int(s.win().edit("编辑框7").text()) - 1;
  s.timer("时钟4").set_interval(0);
  s.timer("时钟3").set_interval(1000);
}

void check_queue_empty(HallServer& s) {
  if (queue_of(s).row_count() > 0) return;
  s.timer("时钟1").set_interval(0);
  if (!s.win().check("选择框4").ticked()) s.timer("时钟3").set_interval(0);
}

void seek_song(HallServer& s) {
  s.song_player.media_play(static_cast<int64_t>(seek_bar(s).position()) * 1000);
  check_queue_empty(s);
  s.timer("时钟1").set_interval(1000);
}

void resume_song(HallServer& s) { s.song_player.media_play(s.song_player.media_position()); }

void pause_song(HallServer& s) {
  if (s.song_player.media_state() == kMediaPlaying) s.song_player.media_pause();
}

void delete_queued_request(HallServer& s) {
  ui::ListView& queue = queue_of(s);
  int row = queue.selected_row();
  if (row == 0) {
    ui::message_box(
        "正在播放的歌曲不可以删除,您可以停止歌曲,服务端会自动删除或直接拉动播放条,来加快播放速度....."_gbk,
        ui::kInformationBox, "提示:"_gbk);
    return;
  }
  if (row > 0) queue.delete_row(row);
}

void request_library_song(HallServer& s) {
  ui::Window& w = s.win();
  ui::ListView* list = &w.list("超级列表框10");
  if (!list->visible()) {
    list = &w.list("超级列表框11");
  } else if (w.list("超级列表框11").visible()) {
    return;
  }
  int row = list->selected_row();
  if (row < 0) {
    ui::message_box("请先选译您要点播的歌曲!"_gbk, ui::kWarningBox, "错误!"_gbk);
    return;
  }
  ui::ListView& queue = queue_of(s);
  int added = queue.insert_row(-1, Text::from_utf8(kServerRow), kQueueRowImage);
  queue.set_cell(added, 1, list->cell(row, 0));
  queue.set_cell(added, 2, queue_time_text(time_now()));
  play_next_request(s);
}

void wire_songs(HallServer& s) {
  ui::Window& w = s.win();
  HallServer* p = &s;
  w.slider("滑块条1").on_position_changed = [p] { seek_song(*p); };
  w.button("超级按钮25").on_click = [p] { resume_song(*p); };
  w.button("超级按钮26").on_click = [p] { pause_song(*p); };
  w.button("超级按钮27").on_click = [p] { skip_song(*p); };
  w.menu("菜单").item("删除点播请求").on_chosen = [p] { delete_queued_request(*p); };
  w.menu("服务器点播").item("点播选中歌曲").on_chosen = [p] { request_library_song(*p); };
  for (const char* list : {"超级列表框10", "超级列表框11"})
    w.list(list).on_double_click = [p] { request_library_song(*p); };
  wire_idle_play(s);
}

}  // namespace hall
