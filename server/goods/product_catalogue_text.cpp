// product_catalogue_text (编辑框18): what the shop channel sends as the list.
#include "server/core/hall_server.h"
#include "server/goods/goods_service.h"
#include "server/goods/product_records.h"
#include "shared/tick_list.h"

namespace hall {

void rebuild_product_catalogue_text(HallServer& s) {
  ui::EditBox& box = s.win().edit("编辑框18");
  box.set_text(Text{});
  // Element order is name, price, unit, category (not the field order):
  // shopmenu reads them four at a time in this order.
  for (const ProductRecord& p : read_all_products())
    box.append(tick_list_write({p.name, p.price, p.unit, p.category}));
}

void load_product_catalogue_text(HallServer& s) { rebuild_product_catalogue_text(s); }

}  // namespace hall
