/*
 * Builds songdesk's main window, wires every control to its SongDesk handler and dispatches each
 * message arriving on client1 by its tag. Start-up runs as a chain in which the song-list and
 * hide-flag answers each send the next request. Song requests and uploads are chains too: one
 * request, the server's tagged answer, then the next step here. Most refusals and confirmations
 * come from table lookups that show a prompt popup.
 */
#include "clients/songdesk/song_desk.h"

#include "clients/songdesk/song_desk_window.h"
#include "platform/events/thread_start.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "shared/hall_message.h"
#include "shared/tick_list.h"

namespace hall::songdesk {

namespace {

// A refusal or confirmation of the server, shown in the prompt popup.
struct PromptReply {
  const char* tag;
  const char* prompt;
};

}  // namespace

SongDesk::SongDesk() : window_(ui::Window::create(song_desk_window_spec())) {
  frame.set_main_window(window_.get());
  frame.on_first_message = [this] { handle_song_message(); };
  window_->on_created = [this] { frame.connect_at_startup(); };
  wire_events();
}

SongDesk::~SongDesk() {
  // Interval 0 stops the progress animation before the upload connection closes.
  upload_timer.set_interval(0);
  upload_client.close();
  // The window is destroyed only if it is not already gone. Its on_destroyed is cleared first, so
  // destroying it from here does not run that handler during teardown.
  if (!window_->destroyed()) {
    window_->on_destroyed = nullptr;
    ui::window_destroy(*window_);
  }
}

void SongDesk::free_globals_at_exit() {
  upload_client.close();
  frame.client1.disconnect();
  frame.client2.disconnect();
}

void SongDesk::wire_events() {
  ui::Window& w = *window_;
  w.button("超级按钮2").on_click = [this] { switch_song_page(0); };
  w.button("超级按钮3").on_click = [this] { switch_song_page(2); };
  w.button("超级按钮4").on_click = [this] { switch_song_page(4); };
  w.button("超级按钮9").on_click = [this] { switch_song_page(3); };
  w.tabs("高级选择夹2").on_tab_changed = [this] { request_play_list(); };
  w.button("超级按钮10").on_click = [this] { refresh_play_list(); };

  w.button("超级按钮8").on_click = [this] { request_selected_song(); };
  w.list("超级列表框1").on_double_click = [this] { request_selected_song(); };
  w.menu("菜单").item("点播歌曲").on_chosen = [this] {
    win().button("超级按钮8").set_disabled(false);
    request_selected_song();
  };
  w.menu("菜单").item("在百度中找此歌曲").on_chosen = [this] { search_song_on_web(); };
  for (const char* list : {"超级列表框1", "超级列表框2"}) {
    w.list(list).on_right_click = [this, list] { show_list_popup(list); };
    w.list(list).on_row_selected = [this] { win().button("超级按钮8").set_disabled(false); };
    // The request checks the selection itself; the button stays usable
    // while the list in use has a selected row.
    w.list(list).on_left_button_up = [this, list] {
      win().button("超级按钮8").set_disabled(win().list(list).selected_row() < 0);
    };
  }

  // The search runs on a worker thread. Enter (key 13) in the search box starts it the same way
  // the button does.
  auto start_search = [this] { thread_start([this] { search_songs(); }); };
  w.button("超级按钮1").on_click = start_search;
  w.edit("编辑框2").on_key_down = [start_search](int key) {
    if (key == 13) start_search();
  };

  w.button("超级按钮5").on_click = [this] { apply_for_song(); };
  w.button("超级按钮6").on_click = [this] { choose_upload_file(); };
  w.button("超级按钮7").on_click = [this] { start_upload(); };
  upload_timer.on_tick = [this] { animate_upload_progress(); };
}

void SongDesk::handle_song_message() {
  const Bytes data = tcp_client_data(frame.client1);
  // Strips as many leading bytes as the tag has before converting the rest to text.
  auto payload_of = [&](const Text& tag) { return to_text(message_payload(data, tag.size())); };

  static const PromptReply prompts_before_list[] = {
      {"点歌休息", "现在时段服务端不允许点播歌曲!"},
      {"黑名单", "您以被服务端禁止点歌!"},
  };
  static const PromptReply prompts_after_list[] = {
      {"不许点歌", "对不起,服务器现在不接受任何点播请\r\n\r\n求!"},
  };

  if (match_tag(data, "我来送歌"_gbk)) {
    for (const Text& target : tick_list_pieces(payload_of("我来送歌"_gbk)))
      win().combo("组合框1").add(target);
    return;
  }
  if (match_tag(data, "隐藏"_gbk)) {
    apply_hide_flags(payload_of("隐藏"_gbk));
    tcp_client_send(frame.client1, make_message("送歌机号"_gbk));
    return;
  }
  // The three prompt tables and the branches between them are tried in this order, so a message
  // matching several tags takes the first one reached.
  for (const PromptReply& r : prompts_before_list) {
    if (match_tag(data, Text::from_utf8(r.tag))) return prompts.ShowPrompt(Text::from_utf8(r.prompt));
  }
  if (match_tag(data, "歌曲列表"_gbk)) {
    // Eight bytes are the four GBK characters of 歌曲列表. The list stays in song_list_payload, and
    // each fill worker gets its own copy.
    song_list_payload = message_payload(data, 8);
    thread_start([this, payload = song_list_payload] { fill_song_list(payload); });
    // Asking for 隐藏歌曲 continues start-up, and the 隐藏 branch above then asks for 送歌机号.
    tcp_client_send(frame.client1, make_message("隐藏歌曲"_gbk));
    return;
  }
  for (const PromptReply& r : prompts_after_list) {
    if (match_tag(data, Text::from_utf8(r.tag))) return prompts.ShowPrompt(Text::from_utf8(r.prompt));
  }
  // request_selected_song asked first with 机名. This answer means no song is queued for this PC, so
  // the real request goes out.
  if (match_tag(data, "没有点过"_gbk)) return send_song_request();

  static const PromptReply later_prompts[] = {
      {"点过歌曲", "您点播的歌曲还没有播放完毕,请不要\r\n\r\n重复点播.您可以查看“播放列表”来\r\n\r\n查看"},
      {"播放列表", nullptr},
      {"点播成功", "点播成功,您可以点击“播放列表”来\r\n\r\n查看播放情况!"},
      {"您的歌曲", "服务器正在播放您点播的歌曲,请您欣\r\n\r\n赏,谢谢使用!"},
      {"不让申请", "服务器没有开启申请加歌的功能!"},
      {"申请成功", nullptr},
      {"不能上传", "服务器没有开启上传歌曲的功能!"},
      {"可以上传", nullptr},
      {"歌名存在", "您上传的歌曲服务器上以有,请修改歌名后在上传"},
      // A name the server cannot store as it was sent (bytes that are no GBK).
      {"歌名无效", "歌名里有服务器不能保存的字符,请修改歌名后再上传"},
      {"歌不存在", nullptr},
  };
  for (const PromptReply& r : later_prompts) {
    Text tag = Text::from_utf8(r.tag);
    if (!match_tag(data, tag)) continue;
    // Entries with a null prompt are handled by the branches below instead of a popup.
    if (r.prompt != nullptr) return prompts.ShowPrompt(Text::from_utf8(r.prompt));
    if (tag == "播放列表"_gbk) return fill_play_list(payload_of(tag));
    if (tag == "申请成功"_gbk) {
      win().edit("编辑框4").set_text(Text());
      ui::message_box("申请成功,我们为进快为您处理!"_gbk, ui::kInformationBox, "成功"_gbk);
      return;
    }
    // The upload chain: start_upload asks 能上传不, 可以上传 sends the file name for 是否存在, and 歌名存在, 歌名无效
    // or 歌不存在 answers that.
    if (tag == "可以上传"_gbk) {
      tcp_client_send(frame.client1, make_message("是否存在"_gbk, upload_file_name));
      return;
    }
    // 歌不存在: the name is free; the file goes out on a worker.
    thread_start([this] { send_song_file(); });
    // Every 50 ms the timer advances the bar until send_song_file stops it on success.
    upload_timer.set_interval(50);
    return;
  }
  ui::message_box(Text(), ui::kPlainBox, Text());
}

}  // namespace hall::songdesk
