// The uploaded-songs page's operations on the list in use: 超级列表框4
// while it shows, else the search results 超级列表框6. After an operation on
// the results, the hidden full list is read again from the folder.
#include <functional>
#include <vector>

#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"
#include "server/core/hall_server.h"
#include "server/songs/uploaded_songs.h"

namespace hall {
namespace {

constexpr const char* kUploads = "超级列表框4";
constexpr const char* kResults = "超级列表框6";

const char* list_in_use(HallServer& s) {
  return s.win().list(kUploads).visible() ? kUploads : kResults;
}

Text with_backslash(Text folder) {
  if (!text_ends_with(folder, "\\"_gbk)) folder = folder + "\\"_gbk;
  return folder;
}

// What a delete or a move says and does to the selected files.
struct BatchAction {
  Text nothing_selected;
  Text question_head;  // before the count
  Text question_tail;  // after the count
  std::function<void(const std::vector<Text>& file_names)> apply;
};

void run_batch(HallServer& s, const BatchAction& a) {
  ui::Window& w = s.win();
  const char* name = list_in_use(s);
  ui::ListView& list = w.list(name);
  std::vector<int> rows = list.selected_rows();
  if (rows.empty()) {
    ui::message_box(a.nothing_selected, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  ui::EditBox& names = w.edit("编辑框16");
  names.set_text(Text());
  for (int r : rows) names.append(list.cell(r, 0) + "\r\n"_gbk);
  Text question = a.question_head + to_text(rows.size()) + a.question_tail + "\r\n\r\n"_gbk + names.text();
  if (ui::message_box(question, ui::kQuestionBox, "确定?"_gbk) != ui::kYes) return;
  // The files from the highest row up, on a worker (a few thousand renames
  // or deletes take hundreds of milliseconds on a busy disk); their rows go
  // now, in one step, as they go whatever the result: a file left in place
  // comes back at the next scan, which runs after this job.
  std::vector<Text> files;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) files.push_back(list.cell(*it, 0));
  upload_folder_job([apply = a.apply, files = std::move(files)] { apply(files); });
  list.delete_rows(rows);
  if (name == kResults) start_upload_rescan(s);
  w.label("透明标签9").set_text(Text());
  w.edit("编辑框10").set_text(Text());
  w.label("透明标签8").set_text("用户上传歌曲管理共有"_gbk + to_text(list.row_count()) + "首歌曲!"_gbk);
  names.set_text(Text());
}

Text upload_folder(HallServer& s) {
  s.g.upload_folder_path = with_backslash(s.g.upload_folder_path);
  return s.g.upload_folder_path;
}

}  // namespace

bool is_bare_file_name(const Text& name) { return is_bare_name(name); }

void echo_selected_title(HallServer& s, const char* list_name) {
  ui::ListView& list = s.win().list(list_name);
  s.win().edit("编辑框10").set_text(list.cell(list.selected_row(), 0));
}

void rename_uploaded_song(HallServer& s) {
  ui::Window& w = s.win();
  Text new_name = w.edit("编辑框10").text();
  if (new_name.empty()) {
    ui::message_box("请写入您要修改的文件名!"_gbk, ui::kErrorBox, "失败"_gbk);
    return;
  }
  const char* name = list_in_use(s);
  ui::ListView& list = w.list(name);
  int row = list.selected_row();
  Text old_name = list.cell(row, 0);
  // Byte for byte: ".MP3" is refused as well.
  if (!text_ends_with(new_name, ".mp3"_gbk)) {
    ui::message_box("修改失败!请不要修改扩展名!"_gbk, ui::kErrorBox, "修改失败!"_gbk);
    return;
  }
  Text folder = upload_folder(s);
  // file_rename never replaces an existing file; a name with a folder part
  // would take the file out of the upload folder.
  bool ok = row >= 0 && is_bare_file_name(new_name) && file_rename(folder + old_name, folder + new_name);
  if (!ok) {
    ui::message_box("文件名修改失败!"_gbk, ui::kErrorBox, "修改失败"_gbk);
    return;
  }
  list.set_cell(row, 0, new_name);
  ui::message_box("文件名修改成功!"_gbk, ui::kInformationBox, "修改成功"_gbk);
  if (name == kResults) {
    w.label("透明标签9").set_text(Text());
    start_upload_rescan(s);
  }
}

void delete_uploaded_songs(HallServer& s) {
  Text folder = upload_folder(s);
  run_batch(s, {"请先选择您要删除的歌曲!"_gbk, "您确定要删除这"_gbk, "歌曲?"_gbk,
                [folder](const std::vector<Text>& files) {
                  for (const Text& f : files) file_delete(folder + f);
                }});
}

void move_uploads_to_library(HallServer& s) {
  Text folder = upload_folder(s);
  // A move never replaces a song already in the library; the file then
  // stays in the upload folder and comes back at the next scan. The
  // library is read once for all of them.
  Text library = with_backslash(s.g.song_folder_path);
  run_batch(s, {"请先选择您要加入歌库的歌曲!"_gbk, "您确定要把这"_gbk, "歌曲加入歌库?"_gbk,
                [folder, library](const std::vector<Text>& files) { file_move_all(folder, files, library); }});
}

void wire_uploaded_songs(HallServer& s) {
  ui::Window& w = s.win();
  HallServer* server = &s;
  w.tabs("高级选择夹1").on_tab_changed = [server] { show_upload_page(*server); };
  for (const char* list : {kUploads, kResults})
    w.list(list).on_row_selected = [server, list] { echo_selected_title(*server, list); };
  w.button("超级按钮17").on_click = [server] { delete_uploaded_songs(*server); };
  w.menu("上传菜单").item("删除上传歌曲").on_chosen = [server] { delete_uploaded_songs(*server); };
  w.button("超级按钮16").on_click = [server] { rename_uploaded_song(*server); };
  w.button("超级按钮18").on_click = [server] { move_uploads_to_library(*server); };
  w.button("超级按钮19").on_click = [server] { start_upload_search(*server); };
  w.edit("编辑框6").on_key_down = [server](int key) {
    if (key == 13) start_upload_search(*server);
  };
}

}  // namespace hall
