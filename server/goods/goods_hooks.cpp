// The goods service is not built yet: the shop channel answers nothing.
#include "server/goods/goods_service.h"

namespace hall {

void load_product_catalogue_text(HallServer&) {}
void handle_shop_request(HallServer&) {}

}  // namespace hall
