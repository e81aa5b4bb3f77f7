/*
 * Fills and works the order list 超级列表框7. add_order_row appends a row per order line, filling
 * price, unit, time and state from the first sp.edb record of that product name. Selecting a row
 * shows its product's picture and values. 加入以处理 writes the selected rows to xs.edb as one batch
 * before removing them, and 撤销购买记录 removes them without writing. wire_goods_orders connects these
 * handlers to the window's events.
 */
#include "server/goods/order_list.h"

#include <optional>

#include "platform/db/record_file.h"
#include "platform/files/files.h"
#include "platform/text/date_time.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"
#include "server/goods/goods_service.h"
#include "server/goods/product_records.h"
#include "server/goods/sale_records.h"
#include "server/goods/sales_window.h"

namespace hall {

namespace {

constexpr const char* kOrderList = "超级列表框7";

// What an order row takes from the product's sp.edb record.
struct OrderedProduct {
  Text price;
  Text unit;
  Text picture;
};

// The first record of sp.edb, in file order, named exactly `name`.
std::optional<OrderedProduct> look_up_product(RecordFile& products, const Text& name) {
  // seek_product rewinds to the first record before searching, so a file shared across one order's
  // lines still finds the first match each time.
  if (!seek_product(products, name)) return std::nullopt;
  return OrderedProduct{db_read_field(products, "单价"_gbk), db_read_field(products, "单位"_gbk),
                        db_read_field(products, "图片"_gbk)};
}

ui::ListView& order_list(HallServer& s) { return s.win().list(kOrderList); }

// question("您是否要把这", 3, "项记录撤销?") gives 您是否要把这3项记录撤销?.
Text question(const char* before, size_t n, const char* after) {
  return Text::from_utf8(before) + to_text(n) + Text::from_utf8(after);
}


}  // namespace

void add_order_row(HallServer& s, const Text& machine, const Text& product_name,
                   const Text& quantity) {
  // Opens sp.edb for this single row; an order of many lines uses the overload below with one open
  // file.
  RecordFile products = open_product_file();
  add_order_row(s, products, machine, product_name, quantity);
}

void add_order_row(HallServer& s, RecordFile& products, const Text& machine,
                   const Text& product_name, const Text& quantity) {
  ui::ListView& list = order_list(s);
  // Index -1 appends, so rows keep arrival order.
  int row = list.insert_row(-1, machine);
  list.set_cell(row, kOrderProduct, product_name);
  std::optional<OrderedProduct> product = look_up_product(products, product_name);
  if (!product) return;  // an unlisted product: 机号 and 商品名称 only
  list.set_cell(row, kOrderPrice, product->price);
  list.set_cell(row, kOrderQuantity, quantity);
  list.set_cell(row, kOrderUnit, product->unit);
  // This time text later feeds sale_date_of when the row is processed, and the details summary.
  list.set_cell(row, kOrderTime, time_to_text(time_now()));
  list.set_cell(row, kOrderState, "未处理"_gbk);
}

Bytes product_placeholder_picture() {
  return file_read_all(program_dir() + "\\images\\no_picture.jpg"_gbk);
}

void show_order_details(HallServer& s) {
  ui::ListView& list = order_list(s);
  int row = list.selected_row();
  if (row < 0) return;
  RecordFile products = open_product_file();
  std::optional<OrderedProduct> product = look_up_product(products, list.cell(row, kOrderProduct));
  if (!product) return;  // the boxes keep the order shown before

  ui::Window& w = s.win();
  Text picture_path = program_dir() + "\\pic\\"_gbk + product->picture;
  bool has_picture = file_exists(picture_path);
  w.canvas("画板1").set_picture(has_picture ? file_read_all(picture_path)
                                            : product_placeholder_picture());
  w.edit("编辑框11").set_text(list.cell(row, kOrderMachine));
  w.edit("编辑框12").set_text(list.cell(row, kOrderProduct));
  w.edit("编辑框13").set_text(list.cell(row, kOrderPrice));
  w.edit("编辑框14").set_text(list.cell(row, kOrderQuantity));
  Text summary = list.cell(row, kOrderTime) + "时购买"_gbk + list.cell(row, kOrderState);
  // The total is added only when the picture file exists. It multiplies the values just copied
  // into the boxes: price 2.5 and quantity 4 give 10.
  if (has_picture) {
    double total = to_number(w.edit("编辑框13").text()) * to_number(w.edit("编辑框14").text());
    summary += "共"_gbk + to_text(total) + "元"_gbk;
  }
  w.edit("编辑框15").set_text(summary);
}

void process_orders(HallServer& s) {
  ui::ListView& list = order_list(s);
  std::vector<int> rows = list.selected_rows();
  if (rows.empty()) return;
  Text ask = question("您是否要把这", rows.size(), "项记录加入以处理?");
  if (ui::message_box(ask, ui::kQuestionBox, "确认?"_gbk) != ui::kYes) return;

  // One press is one commit: every selected row's sale is in xs.edb or
  // none is, and a row leaves the list only once its sale is there, so a
  // file that cannot be written loses no order and records none twice.
  RecordFile sales = open_record_file("xs.edb"_gbk);
  RecordBatch batch(sales);
  bool ok = batch.began();
  // If the batch did not begin, nothing is appended. The first failed append stops the loop, and
  // commit is then skipped.
  for (size_t i = 0; ok && i < rows.size(); ++i) {
    int row = rows[i];
    ok = db_append(sales, {list.cell(row, kOrderMachine), list.cell(row, kOrderProduct), list.cell(row, kOrderPrice),
                           list.cell(row, kOrderQuantity), list.cell(row, kOrderUnit),
                           sale_date_of(list.cell(row, kOrderTime))});
  }
  ok = ok && batch.commit();
  // Closed on both paths, before any error box is shown.
  db_close(sales);
  if (!ok) {
    ui::message_box("销售记录文件xs.edb无法写入,未写入的订单仍留在列表中."_gbk, ui::kErrorBox, "错误!"_gbk);
    return;
  }
  list.delete_rows(rows);
}

void undo_purchase_records(HallServer& s) {
  ui::ListView& list = order_list(s);
  std::vector<int> rows = list.selected_rows();
  if (rows.empty()) return;
  Text ask = question("您是否要把这", rows.size(), "项记录撤销?");
  if (ui::message_box(ask, ui::kQuestionBox, "确认?"_gbk) != ui::kYes) return;
  // Nothing is written to xs.edb; the orders are simply gone from the list.
  list.delete_rows(rows);
}

void wire_goods_orders(HallServer& s) {
  // The handlers keep a pointer to s, so s must outlive the window's controls.
  HallServer* p = &s;
  ui::Window& w = s.win();
  w.list(kOrderList).on_row_selected = [p] { show_order_details(*p); };
  w.menu("商品进入").item("加入以处理").on_chosen = [p] { process_orders(*p); };
  w.menu("商品进入").item("撤销购买记录").on_chosen = [p] { undo_purchase_records(*p); };
  w.menu("商品设置").item("商品销售记录管理").on_chosen = [p] { open_sales_window(*p); };
}

}  // namespace hall
