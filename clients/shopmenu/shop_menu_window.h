#pragma once
#include "platform/ui/window_spec.h"

namespace hall::shopmenu {

// ShopMenuWindow: the category toolbar, the product list (and its filtered
// twin), the picture, the cart with quantity and amount, the order button.
ui::WindowSpec shop_menu_window_spec();

// The category word of a toolbar index (2..6), empty for any other index.
Text category_word(int toolbar_index);

}  // namespace hall::shopmenu
