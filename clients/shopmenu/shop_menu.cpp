/*
 * ShopMenu runs the shop client on top of ClientFrame. Compressed replies on 客户1 reach
 * handle_shop_message, which shows product pictures, fills the catalogue on a worker thread, or
 * reports that buying is closed. The toolbar switches between the full list and a category view
 * filled from it, and a double click adds a product to the cart. The cart's quantity, delete and
 * order controls keep the amount due in 编辑框2 in step with its rows. place_order sends the whole
 * cart as one "购买" message.
 */
#include "clients/shopmenu/shop_menu.h"

#include "clients/shopmenu/shop_menu_window.h"
#include "platform/events/program_life.h"
#include "platform/events/thread_start.h"
#include "platform/files/files.h"
#include "platform/net/compression.h"
#include "platform/net/host_name.h"
#include "platform/text/text_ops.h"
#include "platform/ui/dialogs.h"
#include "shared/hall_message.h"
#include "shared/tick_list.h"

namespace hall::shopmenu {

Bytes product_placeholder_picture() {
  return file_read_all(program_dir() + "\\images\\no_picture.jpg"_gbk);
}

ShopMenu::ShopMenu() : window_(ui::Window::create(shop_menu_window_spec())) {
  frame.set_main_window(window_.get());
  frame.on_first_message = [this] { handle_shop_message(); };
  window_->on_created = [this] { frame.connect_at_startup(); };
  win().toolbar("工具条1").on_button_click = [this](int index) { filter_by_category(index); };
  for (ui::ListView* list : {&product_list(), &category_view()}) {
    // Both lists share these handlers; capturing list makes each handler act on the list that
    // raised the event.
    list->on_row_selected = [this, list] { request_product_picture(*list); };
    list->on_double_click = [this, list] { add_to_cart(*list); };
  }
  shopping_cart().on_row_selected = [this] { show_cart_quantity(); };
  shopping_cart().on_right_click = [this] { show_list_popup(); };
  win().button("按钮2").on_click = [this] { change_cart_quantity(); };
  win().button("按钮3").on_click = [this] { remove_from_cart(); };
  win().button("按钮1").on_click = [this] { place_order(); };
  win().menu("菜单二").item("删除").on_chosen = [this] { remove_from_cart(); };
}

ShopMenu::~ShopMenu() {
  // on_destroyed is cleared first, so destroying the window here does not run the program_exit
  // handler that client_entry may have set.
  if (!window_->destroyed()) {
    window_->on_destroyed = nullptr;
    ui::window_destroy(*window_);
  }
}

void ShopMenu::free_globals_at_exit() {
  frame.client1.disconnect();
  frame.client2.disconnect();
}

void ShopMenu::handle_shop_message() {
  // A reply that does not decompress is dropped like an unknown tag.
  std::optional<Bytes> data = data_decompress(tcp_client_data(frame.client1));
  // Tags are four bytes (two GBK characters); anything shorter cannot carry one and is ignored.
  if (!data || data->size() < 4) return;
  Text tag = Text::from_gbk(data->substr(0, 4));
  Bytes rest = data->substr(4);
  if (tag == "图片"_gbk) {
    win().canvas("画板1").set_picture(rest);
    win().canvas("画板1").refresh();
  } else if (tag == "列表"_gbk) {
    // The first two bytes of the body are dropped; a body shorter than that leaves an empty
    // payload.
    product_list_payload = Text::from_gbk(rest.size() >= 2 ? rest.substr(2) : Bytes{});
    // The worker holds the window and its own copy of the payload, so it
    // never reaches into a ShopMenu that has gone meanwhile.
    thread_start([w = window_, payload = product_list_payload] { fill_product_rows(*w, payload); });
  } else if (tag == "无找"_gbk) {
    win().canvas("画板1").set_picture(product_placeholder_picture());
  } else if (tag == "休息"_gbk) {
    ui::message_box("现在服务端不允许购买商品,请到吧台购买!"_gbk, ui::kWarningBox, "失败!"_gbk);
  }
}

void ShopMenu::fill_product_list() { fill_product_rows(win(), product_list_payload); }

void fill_product_rows(ui::Window& w, const Text& payload) {
  // Control writes from here are posted to the user-interface thread in
  // order; the elements come from the payload itself, so the worker never
  // waits on that thread.
  ui::EditBox& buffer = w.edit("编辑框3");
  buffer.set_text(Text{});
  buffer.append(payload);
  std::vector<Text> elements = tick_list_pieces(payload);
  ui::ListView& list = w.list("超级列表框1");
  // Each row takes four elements, in column order name, price, unit, category. Ten elements make
  // two rows, and the last two elements are dropped.
  size_t rows = elements.size() / 4;
  for (size_t r = 0; r < rows; ++r) {
    const Text* e = &elements[r * 4];
    list.append_row(e[0]);
    for (int c = 1; c < 4; ++c) list.set_cell(int(r), c, e[c]);
  }
}

void ShopMenu::request_product_picture(ui::ListView& list) {
  int row = list.selected_row();
  // selected_row is negative when nothing is selected, and then no request goes out.
  if (row < 0) return;
  tcp_client_send(frame.client1, make_message("图片"_gbk, list.cell(row, 0)));
}

void ShopMenu::filter_by_category(int index) {
  // Index 1 is 全部商品: the full list comes back without anything being refilled.
  if (index == 1) {
    category_view().set_visible(false);
    product_list().set_visible(true);
    return;
  }
  if (index == 8) program_exit();
  Text word = category_word(index);
  // Separators and other indices without a category word leave both views as they are.
  if (word.empty()) return;
  category_view().set_visible(true);
  product_list().set_visible(false);
  category_view().clear();
  ui::ListView& all = product_list();
  for (int r = 0; r < all.row_count(); ++r) {
    if (text_find(all.cell(r, 3), word) == 0) continue;
    int row = category_view().insert_row(-1, all.cell(r, 0));
    for (int c = 1; c < 4; ++c) category_view().set_cell(row, c, all.cell(r, c));
  }
}

void ShopMenu::add_to_cart(ui::ListView& list) {
  int row = list.selected_row();
  if (row < 0) return;
  Text name = list.cell(row, 0);
  Text price = list.cell(row, 1);
  ui::ListView& cart = shopping_cart();
  int found = cart.find_row(name, 0);
  if (found < 0) {
    int added = cart.insert_row(-1, name);
    cart.set_cell(added, 1, "1"_gbk);
    cart.set_cell(added, 2, price);
  } else {
    // A product already in the cart has its quantity raised by one instead of getting a second
    // row.
    cart.set_cell(found, 1, to_text(to_number(cart.cell(found, 1)) + 1));
  }
  // The amount due grows by one unit price, whether the row was new or not.
  amount_due().set_text(to_text(to_number(price) + to_number(amount_due().text())));
}

void ShopMenu::show_cart_quantity() {
  int row = shopping_cart().selected_row();
  if (row >= 0) win().edit("编辑框1").set_text(shopping_cart().cell(row, 1));
}

void ShopMenu::change_cart_quantity() {
  int row = shopping_cart().selected_row();
  if (row < 0) {
    ui::message_box("请先选择您要修改的商品!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  Text typed = win().edit("编辑框1").text();
  // The negated comparison refuses zero, negatives, and anything that to_number does not read
  // above the threshold.
  if (!(to_number(typed) > 0.0000001)) {
    ui::message_box("您准备干什么?"_gbk, ui::kErrorBox, "哈哈"_gbk);
    return;
  }
  shopping_cart().set_cell(row, 1, typed);
  recompute_amount_due();
}

void ShopMenu::remove_from_cart() {
  int row = shopping_cart().selected_row();
  if (row < 0) {
    ui::message_box("请先选择您要删除的商品!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  shopping_cart().delete_row(row);
  recompute_amount_due();
}

void ShopMenu::recompute_amount_due() {
  // The amount is rebuilt from zero on each change: rows of 2 × 3.5 and 1 × 4 give 7, then 11.
  amount_due().set_text("0"_gbk);
  ui::ListView& cart = shopping_cart();
  for (int r = 0; r < cart.row_count(); ++r) {
    double sum = to_number(amount_due().text()) + to_number(cart.cell(r, 1)) * to_number(cart.cell(r, 2));
    amount_due().set_text(to_text(sum));
  }
}

void ShopMenu::show_list_popup() {
  if (shopping_cart().selected_row() < 0) return;
  win().menu_popup("菜单二", ui::mouse_x(), ui::mouse_y());
}

void ShopMenu::place_order() {
  ui::ListView& cart = shopping_cart();
  if (cart.row_count() == 0) {
    ui::message_box("请先选择您要购买的商品!"_gbk, ui::kErrorBox, "失败!"_gbk);
    return;
  }
  ui::EditBox& order = win().edit("编辑框4");
  order.set_text(Text{});
  Text question = "您是否要购买"_gbk;
  const Text& tick = tick_separator();
  for (int r = 0; r < cart.row_count(); ++r) {
    // Each row appends tick, host name, tick, product name, tick and quantity to the order buffer,
    // so the host name is repeated for every item.
    order.append(tick + local_host_name() + tick + cart.cell(r, 0) + tick + cart.cell(r, 1));
    question = question + ","_gbk + cart.cell(r, 0);
  }
  // Declining leaves the cart and the amount untouched; only a yes clears them and sends the
  // order.
  if (ui::message_box(question, ui::kQuestionBox, "确认?"_gbk) != ui::kYes) return;
  cart.clear();
  amount_due().set_text("0"_gbk);
  tcp_client_send(frame.client1, make_message("购买"_gbk, order.text()));
}

}  // namespace hall::shopmenu
