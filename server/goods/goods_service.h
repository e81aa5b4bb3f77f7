#pragma once
// The goods service: catalogue text, shop channel, orders.
namespace hall {

class HallServer;

void load_product_catalogue_text(HallServer& s);  // sp.edb -> 编辑框18
void handle_shop_request(HallServer& s);          // 服务器2

}  // namespace hall
