#include "server/core/client_numbering_window.h"

#include <unordered_set>

#include "platform/events/dispatch.h"
#include "platform/events/serial_jobs.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"
#include "server/core/record_files.h"

namespace hall {
namespace {

using ui::ControlSpec;
using ui::Kind;

const Text kFile = "sg.edb"_gbk;
const Text kNameField = "计算机名"_gbk;
constexpr unsigned long long kMaxGeneratedNames = 10000;  // more than any café has
constexpr long long kMaxComputerNameBytes = 64;           // a host name's limit

ui::ListView& names(ui::Window& w) { return w.list("超级列表框1"); }

// Saves of sg.edb, one after another in the order they were asked for.
SerialJobs& saves() {
  static SerialJobs& jobs = *new SerialJobs;
  return jobs;
}

}  // namespace

ui::WindowSpec client_numbering_window_spec() {
  ui::WindowSpec s;
  s.name = "ClientNumberingWindow";
  s.caption = "生成客户机"_gbk;
  s.width = 427;
  s.height = 250;
  s.controls = {
      control(Kind::TransparentLabel, "", 10, 12, 70, 18, "客户机前缀"),
      control(Kind::EditBox, "编辑框1", 80, 10, 80, 22),
      control(Kind::TransparentLabel, "", 172, 12, 18, 18, "从"),
      control(Kind::EditBox, "编辑框2", 192, 10, 60, 22),
      control(Kind::TransparentLabel, "", 262, 12, 18, 18, "到"),
      control(Kind::EditBox, "编辑框3", 282, 10, 60, 22),
      control(Kind::CheckBox, "选择框1", 10, 40, 140, 22, "数字加\"0\" 补足"),
      control(Kind::EditBox, "编辑框5", 152, 40, 40, 22),
      control(Kind::TransparentLabel, "", 196, 42, 20, 18, "位"),
      control(Kind::ListView, "超级列表框1", 10, 70, 270, 150)
          .with_flags(ui::kMultiSelect)
          .with_columns({{"计算机名"_gbk, 240}}),
      control(Kind::PushButton, "按钮1", 295, 70, 120, 26, "生成"),
      control(Kind::PushButton, "按钮4", 295, 104, 120, 26, "删除"),
      control(Kind::PushButton, "按钮3", 295, 138, 120, 26, "删除全部"),
      control(Kind::PushButton, "按钮2", 295, 172, 120, 26, "保存"),
      control(Kind::TransparentLabel, "", 10, 226, 400, 18, "此功能是生成客户机送歌的机号"),
  };
  return s;
}

Text client_pc_name(const Text& prefix, long long number, bool zero_fill, long long width) {
  Text digits = to_text(number);
  if (!zero_fill) return prefix + digits;
  long long zeros = width - static_cast<long long>(text_byte_length(digits));
  return prefix + (zeros > 0 ? text_repeat("0"_gbk, static_cast<long>(zeros)) : Text{}) + digits;
}

void list_client_names(ui::Window& w) {
  RecordFile f = open_record_file(kFile);
  int column = -1;
  for (size_t c = 0; c < f.fields().size(); ++c)
    if (text_equal_nocase(f.fields()[c], kNameField)) column = int(c);
  std::vector<std::vector<Text>> records = f.records();
  db_close(f);
  // Each record as if inserted at the top: the rows show the file reversed.
  std::vector<std::vector<Text>> rows;
  rows.reserve(records.size());
  for (auto it = records.rbegin(); it != records.rend(); ++it)
    rows.push_back({column >= 0 ? std::move((*it)[size_t(column)]) : Text()});
  ui::ListView& list = names(w);
  for (int row = 0, count = list.row_count(); row < count; ++row) rows.push_back({list.cell(row, 0)});
  list.clear();
  list.append_rows(std::move(rows));
}

void generate_client_names(ui::Window& w) {
  long long first = to_int(w.edit("编辑框2").text());
  long long last = to_int(w.edit("编辑框3").text());
  if (last < first) {
    ui::message_box("开始机号,不能大于结束机号!"_gbk, ui::kWarningBox, "错误"_gbk);
    return;
  }
  // A typo (1..100000, a fill of a million zeros) would build names for
  // minutes with the console stopped: refused before anything is built.
  if (static_cast<unsigned long long>(last) - static_cast<unsigned long long>(first) >= kMaxGeneratedNames) {
    ui::message_box("一次最多生成10000个机号!"_gbk, ui::kWarningBox, "错误"_gbk);
    return;
  }
  Text prefix = w.edit("编辑框1").text();
  bool zero_fill = w.check("选择框1").ticked();
  long long width = to_int(w.edit("编辑框5").text());
  if (zero_fill && width > kMaxComputerNameBytes) {
    ui::message_box("补足的位数不能超过64位!"_gbk, ui::kWarningBox, "错误"_gbk);
    return;
  }
  ui::ListView& list = names(w);
  std::unordered_set<Text> present;
  for (int row = 0, count = list.row_count(); row < count; ++row) present.insert(list.cell(row, 0));
  for (long long n = first;; ++n) {
    Text name = client_pc_name(prefix, n, zero_fill, width);
    if (present.insert(name).second) list.append_row(name);
    if (n == last) break;  // not n <= last: last may be the largest number
  }
}

void delete_client_names(ui::Window& w) {
  std::vector<int> rows = names(w).selected_rows();
  if (rows.empty()) {
    ui::message_box("请先选择您要删除的机器号!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  names(w).delete_rows(rows);
}

void clear_client_names(ui::Window& w) { names(w).clear(); }

bool store_client_names(const std::vector<Text>& computer_names) {
  RecordFile f = open_record_file(kFile);
  // All of the new list or, after any failure or a kill, all of the old.
  RecordBatch batch(f);
  bool ok = batch.began() && db_zap(f);
  for (size_t i = 0; ok && i < computer_names.size(); ++i) ok = db_append(f, {computer_names[i]});
  return ok && batch.commit();
}

void save_client_names(ui::Window& w) {
  // The rows as they are now; the file is written off this thread, so a
  // long list never holds the hall's replies.
  std::vector<Text> rows = names(w).column_cells(0);
  saves().add([rows = std::move(rows)] {
    bool saved = store_client_names(rows);
    deliver([saved] {
      if (saved) {
        ui::message_box("保存成功!"_gbk, ui::kInformationBox, "成功!"_gbk);
      } else {
        ui::message_box("客户机文件sg.edb无法写入,原有的客户机列表没有改变."_gbk, ui::kErrorBox, "失败!"_gbk);
      }
    });
  });
}

}  // namespace hall
