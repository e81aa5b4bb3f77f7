#pragma once
// The goods service: catalogue text, shop channel, orders.
#include "platform/text/text.h"

namespace hall {

class HallServer;
class RecordFile;

// sp.edb -> 编辑框18 (start-up); the same rebuild after every change.
void load_product_catalogue_text(HallServer& s);
void rebuild_product_catalogue_text(HallServer& s);
void handle_shop_request(HallServer& s);          // 服务器2
// The whole reply compressed, to the sender of the arrival being handled.
void send_shop_reply(HallServer& s, const Bytes& reply);

// Menu 商品设置 > 商品资料管理: ProductWindow, not modal.
void open_product_window(HallServer& s);
// The console's goods menu and controls.
void wire_goods(HallServer& s);

// One line of an order (machine, product name, quantity) becomes a row at
// the end of the order list 超级列表框7.
void add_order_row(HallServer& s, const Text& machine, const Text& product_name,
                   const Text& quantity);
// The same with sp.edb already open, so that one order opens it once.
void add_order_row(HallServer& s, RecordFile& products, const Text& machine,
                   const Text& product_name, const Text& quantity);

}  // namespace hall
