// Daily prompts: 超级列表框8 mirrored in out.edb, keys like "8时5分".
// 时钟5 looks every second for the current minute's prompt; once one has
// played, 时钟6 holds until the minute is over so it plays only once.
#include "platform/text/date_time.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"
#include "server/voice/voice.h"

namespace hall {
namespace {

constexpr const char* kList = "超级列表框8";
constexpr int kMaxPrompts = 50;

ui::ListView& daily_list(HallServer& s) { return s.win().list(kList); }

Text combo_choice(HallServer& s, const char* combo) {
  ui::ComboBox& c = s.win().combo(combo);
  return c.item_text(c.current());
}

// The current minute as a list key: no leading zeros.
Text now_key() {
  DateTime now = time_now();
  return to_text(hour_of(now)) + "时"_gbk + to_text(minute_of(now)) + "分"_gbk;
}

}  // namespace

void load_daily_prompts(HallServer& s) {
  ui::ListView& list = daily_list(s);
  RecordFile f = open_record_file("out.edb"_gbk);
  db_first(f);
  // Each record goes to the top: the list shows the file reversed.
  for (int64_t n = db_record_count(f), i = 0; i < n && !db_at_end(f); ++i) {
    int row = list.insert_row(0, db_read_field(f, "时间"_gbk));
    list.set_cell(row, 1, db_read_field(f, "提示语"_gbk));
    db_skip(f);
  }
  db_close(f);
}

void add_daily_prompt(HallServer& s) {
  ui::ListView& list = daily_list(s);
  if (list.row_count() >= kMaxPrompts) {
    ui::message_box("只能添加50项提示语!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  Text hour = combo_choice(s, "组合框4");
  Text minute = combo_choice(s, "组合框5");
  Text key = hour + "时"_gbk + minute + "分"_gbk;
  if (list.find_row(key, 0) >= 0) {
    ui::message_box(hour + "时"_gbk + minute + "分以被添加过请重新选择!"_gbk, ui::kInformationBox,
                    "失败"_gbk);
    return;
  }
  Text file = combo_choice(s, "组合框6");
  int row = list.insert_row(-1, key);
  list.set_cell(row, 1, file);
  append_record("out.edb"_gbk, {key, file});
}

void delete_daily_prompt(HallServer& s) {
  ui::ListView& list = daily_list(s);
  int row = list.selected_row();
  if (row < 0) {
    ui::message_box("请选择要删除的提示语!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  Text key = list.cell(row, 0);
  delete_first_record("out.edb"_gbk, "时间"_gbk, key);
  // The row goes also when its record was gone already.
  list.delete_row(row);
  ui::message_box("删除成功!"_gbk, ui::kInformationBox, "提示!"_gbk);
}

void delete_all_prompts(HallServer& s) {
  if (ui::message_box("您是否要删除所有的提示语?"_gbk, ui::kQuestionBox, "确认!"_gbk) != ui::kYes)
    return;
  daily_list(s).clear();
  zap_record_file("out.edb"_gbk);
}

void check_daily_prompts(HallServer& s) {
  if (s.g.rest_hour_flag == 1) return;
  ui::ListView& list = daily_list(s);
  int row = list.find_row(now_key(), 0);
  if (row < 0) return;
  s.timer("时钟5").set_interval(0);
  s.g.last_fired_prompt_key = list.cell(row, 0);
  s.g.scheduled_prompt_name = list.cell(row, 1);
  play_scheduled_prompt(s);
  s.timer("时钟6").set_interval(1000);
}

void rearm_daily_prompt_check(HallServer& s) {
  if (now_key() == s.g.last_fired_prompt_key) return;
  s.timer("时钟6").set_interval(0);
  s.timer("时钟5").set_interval(1000);
}

}  // namespace hall
