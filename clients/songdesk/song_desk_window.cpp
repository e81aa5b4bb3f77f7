/*
 * Describes SongDeskWindow as a spec: its size, caption and a flat list of controls. Each control
 * is placed by a pixel rectangle and, if it is page content, bound to one page of the tab control.
 * No handlers are attached here; SongDesk looks the controls up by these names. Two hidden
 * multi-line edit boxes serve as text buffers for the song list and the play list.
 */
#include "clients/songdesk/song_desk_window.h"

#include "clients/common/client_frame.h"

namespace hall::songdesk {

namespace {

using ui::ControlSpec;
using ui::Kind;
// Every page control is bound to this tab control by name through on().
const char* const kPages = "高级选择夹2";
// The row images the song lists and the play list give their rows.
constexpr int kSongRowImage = 1;
// The picture slot numbers the list rows use; they equal the constants song_requests.cpp passes
// when appending rows.
constexpr int kPlayListRowImage = 7;

// Used for page labels only: a transparent label with a UTF-8 caption on the given page, which
// keeps each entry of the list below short.
ControlSpec label(const char* name, int l, int t, int w, int h, const char* caption, int page) {
  return ControlSpec{Kind::TransparentLabel, name, l, t, w, h, Text::from_utf8(caption)}.on(kPages, page);
}

}  // namespace

ui::WindowSpec song_desk_window_spec() {
  ui::WindowSpec s;
  s.name = "SongDeskWindow";
  // The title comes from the shared client profile for songdesk.
  s.caption = client::client_profile(client::ClientProgram::songdesk).caption;
  s.width = 595;
  s.height = 421;
  // Tab items are in page order, so page numbers 0 to 4 in on() and in switch_song_page mean
  // songs, application, upload, play list and about. The two song lists share one rectangle, and
  // search_songs swaps their visibility. 超级按钮8 starts disabled until a row is selected. The
  // progress bar's 0 to 100 range matches the animation of 5 per tick.
  s.controls = {
      ControlSpec{Kind::TransparentLabel, "透明标签1", 14, 10, 120, 20, "语音呼叫点播"_gbk},
      ControlSpec{Kind::TransparentLabel, "透明标签2", 14, 32, 120, 20, "语音呼叫点播"_gbk},
      ControlSpec{Kind::TransparentLabel, "透明标签3", 14, 54, 120, 20, "顾客服务中心"_gbk},
      ControlSpec{Kind::ImageButton, "超级按钮2", 24, 81, 96, 90, "大厅点歌"_gbk}.with_picture("song"),
      ControlSpec{Kind::ImageButton, "超级按钮3", 24, 184, 96, 90, "上传歌曲"_gbk}.with_picture("upload"),
      ControlSpec{Kind::ImageButton, "超级按钮4", 24, 287, 96, 90, "关于软件"_gbk}.with_picture("about"),
      ControlSpec{Kind::AdvancedTabControl, kPages, 145, 4, 446, 413}.with_items(
          {"大厅点歌"_gbk, "申请加歌"_gbk, "上传歌曲"_gbk, "点播列表"_gbk, "关于软件"_gbk}),

      // Page 0: the song lists (the result list lies over the full list).
      ControlSpec{Kind::ListView, "超级列表框1", 6, 6, 430, 280}
          .with_flags(ui::kNamesOnly)
          .with_row_picture(kSongRowImage, "song")
          .on(kPages, 0),
      ControlSpec{Kind::ListView, "超级列表框2", 6, 6, 430, 280}
          .with_flags(ui::kNamesOnly | ui::kHidden)
          .with_row_picture(kSongRowImage, "song")
          .on(kPages, 0),
      label("透明标签4", 6, 292, 200, 18, "", 0),
      ControlSpec{Kind::EditBox, "编辑框2", 6, 316, 200, 24}.on(kPages, 0),
      ControlSpec{Kind::ImageButton, "超级按钮1", 214, 314, 90, 28, "歌曲搜索"_gbk}.with_picture("search").on(kPages, 0),
      label("透明标签5", 312, 320, 124, 18, "", 0),
      label("透明标签23", 6, 352, 34, 18, "送给", 0),
      ControlSpec{Kind::ComboBox, "组合框1", 42, 348, 164, 24}.on(kPages, 0),
      ControlSpec{Kind::ImageButton, "超级按钮8", 214, 346, 90, 28, "点播歌曲"_gbk}.with_picture("play").with_flags(ui::kDisabled).on(kPages, 0),
      ControlSpec{Kind::ImageButton, "超级按钮9", 312, 346, 90, 28, "播放列表"_gbk}.with_picture("list").on(kPages, 0),
      ControlSpec{Kind::EditBox, "编辑框1", 0, 0, 10, 10}.with_flags(ui::kHidden | ui::kMultiLine).on(kPages, 0),

      // Page 1: song application.
      label("透明标签7", 20, 40, 70, 18, "申请歌名:", 1),
      ControlSpec{Kind::EditBox, "编辑框4", 92, 36, 240, 24}.on(kPages, 1),
      ControlSpec{Kind::ImageButton, "超级按钮5", 340, 34, 90, 28, "确定申请"_gbk}.with_picture("send").on(kPages, 1),
      label("透明标签9", 20, 90, 60, 18, "说明:", 1),
      label("透明标签10", 20, 112, 400, 40, "请提供完整的歌曲名称.我们会尽快下载并在服务器上添加.", 1),

      // Page 2: upload.
      label("透明标签14", 20, 20, 120, 18, "上传歌曲说明:", 2),
      label("透明标签15", 20, 42, 400, 40, "服务器不接受大于10M的文件,禁止上传不健康歌曲,否则服务器不予以通过,谢谢.", 2),
      label("透明标签12", 20, 104, 70, 18, "文件地址:", 2),
      ControlSpec{Kind::EditBox, "编辑框6", 92, 100, 240, 24}.on(kPages, 2),
      ControlSpec{Kind::ImageButton, "超级按钮6", 340, 98, 90, 28, "浏览"_gbk}.with_picture("open").on(kPages, 2),
      ControlSpec{Kind::FileDialog, "通用对话框1", 0, 0, 0, 0}.with_items({"音乐文件|*.mp3"_gbk}).on(kPages, 2),
      label("透明标签8", 20, 144, 70, 18, "文件大小:", 2),
      label("透明标签11", 92, 144, 100, 18, "", 2),
      label("透明标签13", 20, 184, 70, 18, "上传进度:", 2),
      ControlSpec{Kind::ProgressBar, "进度条1", 92, 182, 338, 20}.with_range(0, 100).on(kPages, 2),
      label("透明标签16", 92, 212, 200, 18, "等待发送", 2),
      ControlSpec{Kind::ImageButton, "超级按钮7", 340, 240, 90, 28, "上传"_gbk}.with_picture("upload").on(kPages, 2),

      // Page 3: play list.
      ControlSpec{Kind::ListView, "超级列表框3", 6, 6, 430, 320}
          .with_flags(ui::kNamesOnly)
          .with_row_picture(kPlayListRowImage, "play")
          .on(kPages, 3),
      label("透明标签6", 6, 340, 300, 18, "", 3),
      ControlSpec{Kind::ImageButton, "超级按钮10", 340, 334, 90, 28, "刷新"_gbk}.with_picture("refresh").on(kPages, 3),
      ControlSpec{Kind::EditBox, "编辑框3", 0, 0, 10, 10}.with_flags(ui::kHidden | ui::kMultiLine).on(kPages, 3),

      // Page 4: about.
      label("透明标签17", 20, 20, 400, 24, "Quivelt网吧大厅点歌系统", 4),
      label("透明标签18", 20, 60, 410, 36, "1.顾客在客户机上所点的歌,将通过吧台服务器的音箱自动播放！", 4),
      label("透明标签19", 20, 100, 410, 36, "2.在也不用扯这嗓子叫网管了,通过此软件你的呼叫请求可以在吧台的音箱中播", 4),
      label("透明标签20", 20, 136, 410, 20, "放,网管也会更清楚听到您的请求!", 4),
      label("透明标签21", 20, 164, 410, 36, "3.如果您有好听的歌曲,您可以通过申请加歌功能和上传歌曲功能传给服务器!", 4),
      label("透明标签22", 20, 204, 410, 36, "4.软件的界面美观大方,很多小的功能大家自己摸索吧", 4),
  };
  // The only popup menu. Its two item captions are the names wire_events uses to attach handlers.
  s.menus = {ui::MenuSpec{"菜单", "菜单"_gbk, {{"点播歌曲"_gbk}, {"在百度中找此歌曲"_gbk}}, false}};
  return s;
}

}  // namespace hall::songdesk
