#pragma once
// The order list of the 商品管理 page (超级列表框7): the details of the
// selected order, and finishing orders as sales (xs.edb) or withdrawing
// them. add_order_row, which fills the list, is in goods_service.h.
#include "platform/text/text.h"

namespace hall {

class HallServer;

// Columns of an order row.
enum OrderColumn : int {
  kOrderMachine = 0,   // 机号
  kOrderProduct = 1,   // 商品名称
  kOrderPrice = 2,     // 单价
  kOrderQuantity = 3,  // 数量
  kOrderUnit = 4,      // 单位
  kOrderTime = 5,      // 时间: date and time the row was added
  kOrderState = 6,     // 处理结果
};

// Row selected: picture and values of the order in 画板1, 编辑框11-15.
void show_order_details(HallServer& s);
// 加入以处理: the selected rows go to xs.edb and leave the list.
void process_orders(HallServer& s);
// 撤销购买记录: the selected rows leave the list, nothing is written.
void undo_purchase_records(HallServer& s);

// The picture shown for a product without a picture file.
Bytes product_placeholder_picture();

// Connects the order list and the 商品销售记录管理 menu item.
void wire_goods_orders(HallServer& s);

}  // namespace hall
