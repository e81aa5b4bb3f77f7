// The song application and the upload of a customer's own MP3 file.
#include "clients/songdesk/song_desk.h"
#include "platform/events/thread_start.h"
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "shared/hall_message.h"

namespace hall::songdesk {

namespace {

constexpr double kBytesPerMb = 1048576.0;
constexpr double kUploadLimitMb = 10;
// The server's success answer to the upload call, compared byte for byte.
const Bytes kUploadAck = "DGF";

// Size in whole MB as shown and checked (half a MB rounds up).
double rounded_mb(int64_t size) { return num_round(double(size) / kBytesPerMb, 0); }

// A box asked for by a worker is shown by the user-interface thread.
void message_box_later(const Text& text, int style, const Text& title) {
  // Workers hand the box to run_write so that it is shown on the user-interface thread.
  ui::run_write([text, style, title] { ui::message_box(text, style, title); });
}

}  // namespace

void SongDesk::apply_for_song() {
  Text name = win().edit("编辑框4").text();
  if (name.empty()) {
    ui::message_box("歌曲名称不能为空!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  tcp_client_send(frame.client1, make_message("申请加歌"_gbk, name));
}

void SongDesk::choose_upload_file() {
  ui::FileDialog& dialog = win().file_dialog("通用对话框1");
  dialog.open();
  Text path = dialog.file_name();
  win().edit("编辑框6").set_text(path);
  win().progress("进度条1").set_position(0);
  win().label("透明标签16").set_text("准备发送"_gbk);
  // The size label shows the same rounded figure that the upload limit checks.
  win().label("透明标签11").set_text(to_text(static_cast<long long>(rounded_mb(file_size(path)))) + "M"_gbk);
}

void SongDesk::start_upload() {
  Text path = win().edit("编辑框6").text();
  if (path.empty()) {
    ui::message_box("请先选择要上传的文件!"_gbk, ui::kErrorBox, "失败"_gbk);
    return;
  }
  int64_t size = file_size(path);
  if (size <= 0) {
    ui::message_box("不能上传空文件!"_gbk, ui::kErrorBox, "失败"_gbk);
    return;
  }
  // Sizes are rounded to whole MB, so a 10.4 MB file shows and passes as 10, while a 10.5 MB file
  // becomes 11 and is refused.
  if (rounded_mb(size) > kUploadLimitMb) {
    ui::message_box("您上传的文件大于10M请重新选择上传,谢谢"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  upload_file_path = path;
  size_t slash = text_find_last(path, "\\"_gbk);
  upload_file_name = text_right(path, long(text_byte_length(path) - slash));
  // Any earlier upload connection is closed, so each upload starts on a new one to upload_port.
  rpc_client_close(upload_client);
  if (!rpc_client_connect(upload_client, upload_port, frame.config().server_address)) {
    ui::message_box("连接服务端失败,请联系管理员!"_gbk, ui::kErrorBox, "失败"_gbk);
    return;
  }
  // This only asks whether uploads are allowed; the file is sent after the server's later answers
  // reach handle_song_message.
  tcp_client_send(frame.client1, make_message("能上传不"_gbk));
}

void SongDesk::animate_upload_progress() {
  ui::ProgressBar& bar = win().progress("进度条1");
  // The bar gains five points per 50 ms tick and fills in 20 ticks, then starts again from 0.
  if (bar.position() == 100) {
    bar.set_position(0);
  } else {
    bar.set_position(bar.position() + 5);
    win().label("透明标签16").set_text("正在发送"_gbk);
  }
}

void SongDesk::send_song_file() {
  Bytes file = file_read_all(win().edit("编辑框6").text());
  Bytes result;
  // Blocks this worker for up to kUploadWaitMs (10 s) for the server's reply.
  bool answered = rpc_client_call(upload_client, "upload"_gbk, file, result, kUploadWaitMs);
  if (answered && result == kUploadAck) {
    // On the acknowledgement the animation stops, the bar shows full and the connection is closed.
    upload_timer.set_interval(0);
    win().progress("进度条1").set_position(100);
    win().label("透明标签16").set_text("发送完成"_gbk);
    rpc_client_close(upload_client);
    message_box_later("发送成功!服务端审核通过后会加入歌库!"_gbk, ui::kInformationBox, "成功!"_gbk);
    return;
  }
  message_box_later("发送出错!请联系作管理员"_gbk, ui::kErrorBox, "失败!"_gbk);
}

}  // namespace hall::songdesk
