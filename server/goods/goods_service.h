#pragma once
// The goods service: catalogue text, shop channel, orders.
#include "platform/text/text.h"

namespace hall {

class HallServer;

void load_product_catalogue_text(HallServer& s);  // sp.edb -> 编辑框18
void handle_shop_request(HallServer& s);          // 服务器2

// One line of an order (machine, product name, quantity) becomes a row at
// the end of the order list 超级列表框7.
void add_order_row(HallServer& s, const Text& machine, const Text& product_name,
                   const Text& quantity);

}  // namespace hall
