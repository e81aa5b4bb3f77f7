// Interval prompts: 超级列表框9 mirrored in ouot.edb; column 2 counts the
// minutes left and lives only in the list. 时钟7 never stops: each full
// minute of clock time (counted while the list has rows) counts each
// prompt down and plays those that are due.
#include "platform/events/clock.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"
#include "server/voice/voice.h"

namespace hall {
namespace {

constexpr const char* kList = "超级列表框9";
constexpr int kMaxPrompts = 50;
constexpr int64_t kTickMs = 1000;  // 时钟7's interval
constexpr int64_t kMinuteMs = 60000;

ui::ListView& interval_list(HallServer& s) { return s.win().list(kList); }

bool refuse(const Text& text, const Text& title) {
  ui::message_box(text, ui::kErrorBox, title);
  return true;
}

// One minute has passed: each prompt counts down; the due ones play.
void count_down_one_minute(HallServer& s) {
  ui::ListView& list = interval_list(s);
  // Each due prompt replaces the one before on 媒体播放2: the lowest is heard.
  for (int row = 0; row < list.row_count(); ++row) {
    if (list.cell(row, 2) == "1"_gbk) {
      s.g.scheduled_prompt_name = list.cell(row, 1);
      list.set_cell(row, 2, list.cell(row, 0));
      if (s.g.rest_hour_flag != 1) play_scheduled_prompt(s);
    } else {
      list.set_cell(row, 2, to_text(to_int(list.cell(row, 2)) - 1));
    }
  }
}

}  // namespace

void load_interval_prompts(HallServer& s) {
  ui::ListView& list = interval_list(s);
  RecordFile f = open_record_file("ouot.edb"_gbk);
  db_first(f);
  for (int64_t n = db_record_count(f), i = 0; i < n && !db_at_end(f); ++i) {
    Text minutes = db_read_field(f, "时间"_gbk);
    int row = list.insert_row(0, minutes);
    list.set_cell(row, 1, db_read_field(f, "提示语"_gbk));
    list.set_cell(row, 2, minutes);  // every countdown starts full
    db_skip(f);
  }
  db_close(f);
}

void add_interval_prompt(HallServer& s) {
  ui::ListView& list = interval_list(s);
  ui::ComboBox& files = s.win().combo("组合框7");
  Text file = files.item_text(files.current());
  Text minutes = s.win().edit("编辑框8").text();
  if (list.row_count() >= kMaxPrompts && refuse("只能添加50项提示语!"_gbk, "失败!"_gbk)) return;
  if (list.find_row(file, 1) >= 0 && refuse(file + "以经被添加过,请重新选择!"_gbk, "失败"_gbk)) return;
  if (list.find_row(minutes, 0) >= 0 &&
      refuse(minutes + "分以经被添加过,请重新选择!"_gbk, "失败"_gbk))
    return;
  if (minutes.empty() && refuse("时长不可为空!"_gbk, "失败!"_gbk)) return;
  if (minutes == "0"_gbk && refuse("时长不可为0!"_gbk, "失败!"_gbk)) return;
  int row = list.insert_row(-1, minutes);
  list.set_cell(row, 1, file);
  list.set_cell(row, 2, minutes);
  append_record("ouot.edb"_gbk, {minutes, file});
}

void delete_interval_prompt(HallServer& s) {
  ui::ListView& list = interval_list(s);
  int row = list.selected_row();
  if (row < 0) {
    ui::message_box("请选择要删除的提示语!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  Text file = list.cell(row, 1);
  delete_first_record("ouot.edb"_gbk, "提示语"_gbk, file);
  list.delete_row(row);
  ui::message_box("删除成功!"_gbk, ui::kInformationBox, "提示!"_gbk);
}

void delete_all_interval_prompts(HallServer& s) {
  if (ui::message_box("您是否要删除所有的提示语?"_gbk, ui::kQuestionBox, "确认!"_gbk) != ui::kYes)
    return;
  interval_list(s).clear();
  zap_record_file("ouot.edb"_gbk);
}

void count_down_interval_prompts(HallServer& s) {
  // Ticks missed while a handler held the console (an announcement) arrive
  // as one: the time comes from the clock, not from the ticks delivered.
  const int64_t now = current_clock().elapsed_ms();
  const int64_t since = s.g.interval_last_tick_ms < 0 ? kTickMs : now - s.g.interval_last_tick_ms;
  s.g.interval_last_tick_ms = now;
  ui::ListView& list = interval_list(s);
  if (list.row_count() == 0) return;  // the time counted so far still counts
  s.g.interval_counted_ms += since;
  for (; s.g.interval_counted_ms >= kMinuteMs; s.g.interval_counted_ms -= kMinuteMs) count_down_one_minute(s);
}

}  // namespace hall
