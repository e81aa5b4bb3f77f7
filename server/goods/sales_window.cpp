#include "server/goods/sales_window.h"

#include "platform/db/record_file.h"
#include "platform/text/date_time.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"
#include "server/goods/sale_records.h"

namespace hall {

namespace {

using ui::ControlSpec;
using ui::Kind;

const char* const kEmptyTotals = "统计:共有0条销售记录.共销售0元";

SaleFilter filter_of(ui::Window& w) {
  return {w.edit("编辑框1").text(), w.edit("编辑框2").text(), w.edit("编辑框3").text()};
}

bool sale_matches(const SaleFilter& filter, RecordFile& f) {
  return filter.matches(db_read_field(f, "时间"_gbk), db_read_field(f, "商品名称"_gbk));
}

void clear_listing(ui::Window& w) {
  w.list("超级列表框7").clear();
  w.label("透明标签4").set_text(Text::from_utf8(kEmptyTotals));
}

}  // namespace

ui::WindowSpec sales_window_spec() {
  auto label = [](int l, int t, int width, const char* caption) {
    return ControlSpec{Kind::TransparentLabel, "", l, t, width, 18, Text::from_utf8(caption)};
  };
  ui::WindowSpec w;
  w.name = "SalesWindow";
  w.caption = "商品销售记录管理"_gbk;
  w.width = 640;
  w.height = 430;
  w.controls = {
      label(10, 13, 62, "开始时间:"),
      ControlSpec{Kind::EditBox, "编辑框1", 72, 10, 90, 22},
      label(172, 13, 62, "结束时间:"),
      ControlSpec{Kind::EditBox, "编辑框2", 234, 10, 90, 22},
      label(334, 13, 62, "商品名称:"),
      ControlSpec{Kind::EditBox, "编辑框3", 396, 10, 100, 22},
      ControlSpec{Kind::PushButton, "按钮1", 504, 8, 62, 26, "查寻记录"_gbk},
      ControlSpec{Kind::PushButton, "按钮2", 570, 8, 62, 26, "删除记录"_gbk},
      ControlSpec{Kind::ListView, "超级列表框7", 8, 40, 624, 300}.with_columns(
          {{"机号"_gbk, 70}, {"商品名称"_gbk, 130}, {"单价"_gbk, 60}, {"数量"_gbk, 60},
           {"单位"_gbk, 60}, {"时间"_gbk, 100}, {"处理结果"_gbk, 80}}),
      ControlSpec{Kind::TransparentLabel, "透明标签4", 10, 346, 620, 18, Text::from_utf8(kEmptyTotals)},
      ControlSpec{Kind::TransparentLabel, "", 10, 370, 620, 54,
                  "提示:开始时间和结束时间都必须填写(如2026-12-12),商品名称可以不填;"
                  "不填商品名称时查询两个日期之间售出的所有商品.删除记录的用法相同."_gbk},
  };
  return w;
}

void init_sales_dates(ui::Window& w) {
  Text today = time_to_text(time_now(), TimePart::date);
  w.edit("编辑框1").set_text(today);
  w.edit("编辑框2").set_text(today);
}

void list_sales_records(ui::Window& w) {
  clear_listing(w);
  ui::ListView& list = w.list("超级列表框7");
  SaleFilter filter = filter_of(w);
  RecordFile f = open_record_file("xs.edb"_gbk);
  for (db_first(f); !db_at_end(f); db_skip(f)) {
    if (!sale_matches(filter, f)) continue;
    int row = list.insert_row(-1, db_read_field(f, "机号"_gbk));
    int column = 1;
    for (const char* field : {"商品名称", "单价", "数量", "单位", "时间"})
      list.set_cell(row, column++, db_read_field(f, Text::from_utf8(field)));
    list.set_cell(row, column, "以处理"_gbk);
  }
  db_close(f);

  double total = 0;
  for (int row = 0; row < list.row_count(); ++row)
    total += to_number(list.cell(row, 2)) * to_number(list.cell(row, 3));
  w.label("透明标签4").set_text("统计:共有"_gbk + to_text(list.row_count()) + "条销售记录.共销售"_gbk +
                                to_text(total) + "元"_gbk);
}

void delete_sales_records(ui::Window& w) {
  clear_listing(w);
  SaleFilter filter = filter_of(w);
  // Mark every match, then purge once: purging inside the walk would move
  // the current record and skip the one after each deletion.
  long long marked = 0;
  RecordFile f = open_record_file("xs.edb"_gbk);
  for (db_first(f); !db_at_end(f); db_skip(f)) {
    if (sale_matches(filter, f) && db_delete(f)) ++marked;
  }
  long long deleted = marked > 0 && db_purge(f) ? marked : 0;
  db_close(f);
  ui::message_box(filter.from + "到"_gbk + filter.to + "您共删除了"_gbk + to_text(deleted) + "记录"_gbk,
                  ui::kInformationBox, "成功!"_gbk);
}

void open_sales_window(HallServer& s) {
  if (s.sales_window && !s.sales_window->destroyed()) {
    ui::window_load(s.sales_window, false);  // already open: brought forward
    return;
  }
  s.sales_window = ui::Window::create(sales_window_spec());
  ui::Window* w = s.sales_window.get();
  w->on_created = [w] { init_sales_dates(*w); };
  w->button("按钮1").on_click = [w] { list_sales_records(*w); };
  w->button("按钮2").on_click = [w] { delete_sales_records(*w); };
  ui::window_load(s.sales_window, false);
}

}  // namespace hall
