// The blacklist: machines whose song requests are refused. The list view
// 超级列表框3 is the blacklist the service channel reads; edb.edb mirrors it
// and is written at once on every change.
#include "platform/ui/dialogs.h"
#include "server/core/client_admin.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"

namespace hall {
namespace {

const Text kFile = "edb.edb"_gbk;
const Text kNameField = "计算机名"_gbk;
// The one entry the console can never take off the list.
const Text kProtectedName = "Tarnholm"_gbk;

ui::ListView& blacklist(HallServer& s) { return s.win().list("超级列表框3"); }

}  // namespace

void load_blacklist(HallServer& s) {
  RecordFile f = open_record_file(kFile);
  db_first(f);
  for (int64_t n = db_record_count(f); n > 0 && !db_at_end(f); --n) {
    // Each record goes to the top: the list shows the file reversed.
    blacklist(s).insert_row(0, db_read_field(f, kNameField));
    db_skip(f);
  }
  db_close(f);
}

void add_to_blacklist(HallServer& s) {
  ui::ListView& queue = s.win().list("超级列表框1");
  int row = queue.selected_row();
  if (row < 0) {
    ui::message_box("请选择要加入黑名单的机器"_gbk, ui::kInformationBox, "错误!"_gbk);
    return;
  }
  Text name = queue.cell(row, 0);
  RecordFile f = open_record_file(kFile);
  if (blacklist(s).find_row(name, 0) >= 0) {
    db_close(f);
    ui::message_box("黑名单中以有此机."_gbk, ui::kInformationBox, "重复"_gbk);
    return;
  }
  if (db_append(f, {name})) {
    blacklist(s).append_row(name);
    db_close(f);
    ui::message_box(name + "被您加入黑名单"_gbk, ui::kInformationBox, "成功!"_gbk);
  } else {
    db_close(f);
    ui::message_box(name + "加入失败!"_gbk, ui::kErrorBox, "失败!"_gbk);
  }
}

void remove_from_blacklist(HallServer& s) {
  int row = blacklist(s).selected_row();
  if (row < 0) {
    ui::message_box("请选择您要删除的计算机名!"_gbk, ui::kErrorBox, "删除失败!"_gbk);
    return;
  }
  Text name = blacklist(s).cell(row, 0);
  if (name == kProtectedName) {
    ui::message_box("不可删除."_gbk, ui::kInformationBox, "失败!"_gbk);
    return;
  }
  delete_first_record(kFile, kNameField, name);
  blacklist(s).delete_row(row);
  ui::message_box("删除成功!"_gbk, ui::kInformationBox, "成功!"_gbk);
}

}  // namespace hall
