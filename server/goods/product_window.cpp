// ProductWindow: the staff list, filter, add, modify and delete products.
// sp.edb is written at once; the catalogue text follows every change.
#include <algorithm>

#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "server/core/hall_server.h"
#include "server/goods/goods_service.h"
#include "server/goods/product_records.h"
#include "server/goods/product_window_layout.h"

namespace hall {
namespace {

constexpr int kListPage = 0;
constexpr int kEditorPage = 1;

// The bare file name the 图片 field keeps: after the last "\", or the last
// "/" of a path as the box shows it.
Text product_picture_name(const Text& box) {
  size_t last = std::max(text_find_last(box, "\\"_gbk), text_find_last(box, "/"_gbk));
  if (last == 0) return box;
  return text_right(box, static_cast<long>(text_byte_length(box) - last));
}

// 按钮2 新增记录, 按钮3 保存新增记录, 按钮4 保存修改记录.
void set_editor_buttons(ui::Window& w, bool add, bool save_new, bool save_changes) {
  w.button("按钮2").set_disabled(!add);
  w.button("按钮3").set_disabled(!save_new);
  w.button("按钮4").set_disabled(!save_changes);
}

void clear_editor_boxes(ui::Window& w) {
  for (const char* box : {"编辑框1", "编辑框2", "编辑框3"}) w.edit(box).set_text(Text{});
}

// Name, price, category, unit and picture as the editor holds them, in
// the field order of sp.edb.
std::vector<Text> editor_record(ui::Window& w) {
  ui::ComboBox& category = w.combo("组合框1");
  ui::ComboBox& unit = w.combo("组合框2");
  return {w.edit("编辑框1").text(), category.item_text(category.current()), w.edit("编辑框2").text(),
          unit.item_text(unit.current()), product_picture_name(w.edit("编辑框3").text())};
}

// The two refusals both saves share; true when the editor may be saved.
bool name_and_price_given(ui::Window& w) {
  if (w.edit("编辑框1").text().empty()) {
    ui::message_box("商品名称不能为空!"_gbk, ui::kErrorBox, "错误!"_gbk);
    return false;
  }
  if (w.edit("编辑框2").text().empty()) {
    ui::message_box("请写入正确的单价!"_gbk, ui::kErrorBox, "错误!"_gbk);
    return false;
  }
  return true;
}

void show_picture_of(ui::Window& w, const Text& path) {
  // A missing file gives an empty preview.
  w.picture("图片框1").set_picture(file_read_all(path));
}

int index_in(const std::vector<Text>& items, const Text& t) {
  auto it = std::find(items.begin(), items.end(), t);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// With an empty filter every record; otherwise those of that category.
void fill_product_list(ui::Window& w, const Text& category) {
  ui::ListView& list = w.list("超级列表框1");
  list.clear();
  // Inserted at the top: the last record of the file is the top row.
  for (const ProductRecord& p : read_all_products()) {
    if (!category.empty() && p.category != category) continue;
    int row = list.insert_row(0, p.name);
    list.set_cell(row, 1, p.category);
    list.set_cell(row, 2, p.price);
    list.set_cell(row, 3, p.unit);
    list.set_cell(row, 4, p.picture);
  }
}

void start_new_product(ui::Window& w) {
  set_editor_buttons(w, false, true, false);
  w.combo("组合框1").set_current(0);
  w.combo("组合框2").set_current(0);
  clear_editor_boxes(w);
}

void handle_product_toolbar(ui::Window& w, int index) {
  if (index >= 0 && index <= 5) {
    w.tabs("选择夹1").set_current_page(kListPage);
    fill_product_list(w, index == 0 ? Text{} : product_categories()[index - 1]);
  } else if (index == 7) {
    w.tabs("选择夹1").set_current_page(kEditorPage);
    w.combo("组合框1").set_current(1);
    clear_editor_boxes(w);
    set_editor_buttons(w, false, true, false);
  } else if (index == 9) {
    ui::window_destroy(w);
  }
}

void edit_selected_product(HallServer& s, ui::Window& w) {
  ui::ListView& list = w.list("超级列表框1");
  int row = list.selected_row();
  if (row < 0) return;
  set_editor_buttons(w, false, false, true);
  s.g.edited_product_name = list.cell(row, 0);
  w.tabs("选择夹1").set_current_page(kEditorPage);
  w.edit("编辑框1").set_text(list.cell(row, 0));
  // A category or unit outside the tables leaves its combo as it was.
  if (int i = index_in(product_categories(), list.cell(row, 1)); i >= 0) w.combo("组合框1").set_current(i);
  if (int i = index_in(product_units(), list.cell(row, 3)); i >= 0) w.combo("组合框2").set_current(i);
  w.edit("编辑框2").set_text(list.cell(row, 2));
  Text path = product_picture_path(list.cell(row, 4));
  w.edit("编辑框3").set_text(shown_path(path));
  show_picture_of(w, path);
}

void delete_selected_product(HallServer& s, ui::Window& w) {
  ui::ListView& list = w.list("超级列表框1");
  int row = list.selected_row();
  if (row < 0) return;
  RecordFile f = open_product_file();
  if (seek_product(f, list.cell(row, 0))) {
    db_delete(f);
    db_purge(f);
  }
  list.delete_row(row);
  f.close();
  rebuild_product_catalogue_text(s);
}

void browse_product_picture(ui::Window& w) {
  ui::FileDialog& dialog = w.file_dialog("通用对话框1");
  dialog.set_folder(program_dir() + "\\pic"_gbk);
  dialog.open();
  // Taken whether or not a file was chosen.
  w.edit("编辑框3").set_text(shown_path(dialog.file_name()));
  show_picture_of(w, dialog.file_name());
}

void after_successful_save(HallServer& s, ui::Window& w) {
  set_editor_buttons(w, true, false, true);
  s.g.edited_product_name = w.edit("编辑框1").text();
  rebuild_product_catalogue_text(s);
}

void save_new_product(HallServer& s, ui::Window& w) {
  if (!name_and_price_given(w)) return;
  RecordFile f = open_product_file();
  // Names are kept unique here and nowhere else.
  if (seek_product(f, w.edit("编辑框1").text())) {
    ui::message_box("库中以有此商品,请您改名后在添加!"_gbk, ui::kInformationBox, "重复!"_gbk);
    return;
  }
  db_append(f, editor_record(w));
  f.close();
  after_successful_save(s, w);
  ui::message_box("保存新增记录成功!"_gbk, ui::kInformationBox, "保存成功"_gbk);
}

void save_product_changes(HallServer& s, ui::Window& w) {
  if (!name_and_price_given(w)) return;
  RecordFile f = open_product_file();
  // No record of that name: nothing is written, the rest still runs.
  if (seek_product(f, s.g.edited_product_name)) db_update(f, editor_record(w));
  f.close();
  after_successful_save(s, w);
  ui::message_box("修改记录成功!"_gbk, ui::kInformationBox, "修改成功"_gbk);
}

void wire_product_window(HallServer& s, ui::Window& w) {
  HallServer* sp = &s;
  ui::Window* wp = &w;
  w.on_created = [wp] { fill_product_list(*wp, Text{}); };
  w.toolbar("工具条1").on_button_click = [wp](int i) { handle_product_toolbar(*wp, i); };
  ui::ListView& list = w.list("超级列表框1");
  list.on_right_click = [wp] {
    if (wp->list("超级列表框1").selected_row() >= 0) wp->menu_popup("菜单", ui::mouse_x(), ui::mouse_y());
  };
  list.on_double_click = [sp, wp] { edit_selected_product(*sp, *wp); };
  w.menu("菜单").item("修改此商品信息").on_chosen = [sp, wp] { edit_selected_product(*sp, *wp); };
  w.menu("菜单").item("删除此商品信息").on_chosen = [sp, wp] { delete_selected_product(*sp, *wp); };
  w.button("按钮1").on_click = [wp] { browse_product_picture(*wp); };
  w.button("按钮2").on_click = [wp] { start_new_product(*wp); };
  w.button("按钮3").on_click = [sp, wp] { save_new_product(*sp, *wp); };
  w.button("按钮4").on_click = [sp, wp] { save_product_changes(*sp, *wp); };
}

}  // namespace

void open_product_window(HallServer& s) {
  // Opened again while open: brought forward, not a second window.
  if (s.product_window && !s.product_window->destroyed()) {
    ui::window_load(s.product_window, false);
    return;
  }
  s.product_window = ui::Window::create(product_window_spec());
  ui::Window& w = *s.product_window;
  w.combo("组合框1").set_current(0);
  w.combo("组合框2").set_current(0);
  wire_product_window(s, w);
  ui::window_load(s.product_window, false);
}

void wire_goods(HallServer& s) {
  HallServer* sp = &s;
  s.win().menu("商品设置").item("商品资料管理").on_chosen = [sp] { open_product_window(*sp); };
}

}  // namespace hall
