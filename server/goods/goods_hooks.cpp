// Goods pieces not built yet: orders are not listed.
#include "server/goods/goods_service.h"

namespace hall {

void add_order_row(HallServer&, const Text&, const Text&, const Text&) {}

}  // namespace hall
