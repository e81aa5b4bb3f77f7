// The sales of a year are a hundred thousand records and more: the window
// reads and deletes them on a worker, one job after another in the order
// they were asked for, and the hall's replies never wait for them. What the
// window shows at the end is what a listing on the user-interface thread
// would show.
#include "server/goods/sales_window.h"

#include <atomic>

#include "platform/db/record_file.h"
#include "platform/events/dispatch.h"
#include "platform/events/serial_jobs.h"
#include "platform/text/date_time.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/row_batches.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"
#include "server/goods/sale_records.h"

namespace hall {

namespace {

using ui::ControlSpec;
using ui::Kind;

const char* const kEmptyTotals = "统计:共有0条销售记录.共销售0元";
constexpr const char* kList = "超级列表框7";

using WindowRef = std::shared_ptr<ui::Window>;

struct SalesJobs {
  SerialJobs queue;
  // The latest listing: an older one's late rows never reach the list.
  std::atomic<unsigned> latest_listing{0};
  // Jobs asked for whose last write has not yet reached the window (read
  // and written on the user-interface thread only).
  int under_way = 0;
};
SalesJobs& jobs() {
  static SalesJobs& j = *new SalesJobs;
  return j;
}

// A listing's write, made on the user-interface thread while its listing is
// still the latest and the window is open.
void post_listing(const WindowRef& w, unsigned job, std::function<void(ui::Window&)> write) {
  post_to_ui_thread([w, job, write = std::move(write)] {
    if (job == jobs().latest_listing && !w->destroyed()) write(*w);
  });
}

SaleFilter filter_of(ui::Window& w) {
  return {w.edit("编辑框1").text(), w.edit("编辑框2").text(), w.edit("编辑框3").text()};
}

bool sale_matches(const SaleFilter& filter, RecordFile& f) {
  return filter.matches(db_read_field(f, "时间"_gbk), db_read_field(f, "商品名称"_gbk));
}

void clear_listing(ui::Window& w) {
  w.list(kList).clear();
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
  SaleFilter filter = filter_of(w);
  unsigned job = ++jobs().latest_listing;
  ++jobs().under_way;
  jobs().queue.add([w = w.shared_from_this(), filter, job] {
    // A newer listing or a deletion was asked for before this one began.
    if (job == jobs().latest_listing) {
      double total = 0;
      ui::RowBatches::Rows rows;
      RecordFile f = open_record_file("xs.edb"_gbk);
      f.walk([&](RecordFile& r) {
        if (!sale_matches(filter, r)) return;
        std::vector<Text> row;
        for (const char* field : {"机号", "商品名称", "单价", "数量", "单位", "时间"})
          row.push_back(db_read_field(r, Text::from_utf8(field)));
        row.push_back("以处理"_gbk);
        // In list order, as the totals of the listed rows' cells.
        total += to_number(row[2]) * to_number(row[3]);
        rows.push_back(std::move(row));
      });
      db_close(f);
      // All rows in one step: a hundred thousand go into the list in a few
      // milliseconds, while slices handed over as fast as the file is read
      // would pile up and be taken all in one turn of the loop.
      post_listing(w, job, [rows = std::move(rows), total](ui::Window& win) mutable {
        Text count = to_text(rows.size());
        win.list(kList).append_rows(std::move(rows));
        win.label("透明标签4").set_text("统计:共有"_gbk + count + "条销售记录.共销售"_gbk + to_text(total) + "元"_gbk);
      });
    }
    post_to_ui_thread([] { --jobs().under_way; });
  });
}

namespace {

long long delete_matching_sales(const SaleFilter& filter) {
  // Mark every match, then purge once: one commit for the whole period.
  long long marked = 0;
  RecordFile f = open_record_file("xs.edb"_gbk);
  f.walk([&](RecordFile& r) {
    if (sale_matches(filter, r) && db_delete(r)) ++marked;
  });
  return marked > 0 && db_purge(f) ? marked : 0;
}

}  // namespace

void delete_sales_records(ui::Window& w) {
  clear_listing(w);
  SaleFilter filter = filter_of(w);
  ++jobs().latest_listing;  // a listing still coming would refill the emptied list
  ++jobs().under_way;
  jobs().queue.add([filter] {
    long long deleted = delete_matching_sales(filter);
    deliver([filter, deleted] {
      --jobs().under_way;
      ui::message_box(filter.from + "到"_gbk + filter.to + "您共删除了"_gbk + to_text(deleted) + "记录"_gbk,
                      ui::kInformationBox, "成功!"_gbk);
    });
  });
}

bool sales_records_under_way() { return jobs().under_way > 0; }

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
