#pragma once
// shopmenu: the café's catalogue by category, the selected product's
// picture, a cart with quantities and the amount due, and the order sent to
// hallserver on the shop channel. Every server reply arrives compressed.
#include <memory>
#include <vector>

#include "clients/common/client_entry.h"
#include "clients/common/client_frame.h"
#include "platform/ui/window.h"

namespace hall::shopmenu {

class ShopMenu : public client::ClientApp {
 public:
  ShopMenu();  // init_globals: builds ShopMenuWindow and wires its events
  ~ShopMenu() override;

  std::shared_ptr<ui::Window> main_window() override { return window_; }
  void free_globals_at_exit() override;
  ui::Window& win() { return *window_; }

  // 客户1's arrival: decompress, dispatch on the 4-byte tag.
  void handle_shop_message();
  // Worker thread: product_list_payload into 超级列表框1, four elements a row.
  void fill_product_list();
  // Row selected in the product list or the category view.
  void request_product_picture(ui::ListView& list);
  // Toolbar button: all products, one category, or the end of the program.
  void filter_by_category(int index);
  // Double click on the product list or the category view.
  void add_to_cart(ui::ListView& list);
  void show_cart_quantity();
  void change_cart_quantity();
  void remove_from_cart();
  void show_list_popup();
  void place_order();
  void recompute_amount_due();

  client::ClientFrame frame{client::ClientProgram::shopmenu};
  // The last catalogue's payload without its leading "√"; written before
  // the worker starts and only read by it.
  Text product_list_payload;

 private:
  ui::ListView& product_list() { return win().list("超级列表框1"); }
  ui::ListView& category_view() { return win().list("超级列表框3"); }
  ui::ListView& shopping_cart() { return win().list("超级列表框2"); }
  ui::EditBox& amount_due() { return win().edit("编辑框2"); }

  std::shared_ptr<ui::Window> window_;
};

// fill_product_list's work on a given window: "a√b√c√d√..." appended to
// 超级列表框1 four elements a row (leftovers dropped); safe from a worker.
void fill_product_rows(ui::Window& w, const Text& payload);

// The picture shown when the server has none for a product:
// program_dir\images\no_picture.jpg.
Bytes product_placeholder_picture();

}  // namespace hall::shopmenu
