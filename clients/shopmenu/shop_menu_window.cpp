/*
 * Builds the shop window's layout and names the category for each toolbar button. Other code reads
 * toolbar positions and list columns by index. filter_by_category and category_word use the
 * toolbar index, the product lists keep the category in column 3, and the cart keeps the quantity
 * in column 1 and the unit price in column 2.
 */
#include "clients/shopmenu/shop_menu_window.h"

#include "clients/common/client_frame.h"

namespace hall::shopmenu {

namespace {

// Shared by the product list and its category twin so that both keep the same columns, since
// filter_by_category copies cells across by index.
std::vector<ui::Column> product_columns() {
  return {{"名称"_gbk, 150}, {"单价"_gbk, 80}, {"单位"_gbk, 70}, {"类别"_gbk, 100}};
}

}  // namespace

Text category_word(int toolbar_index) {
  // The indices follow the toolbar items: 0 is a separator, 1 is all products, 2 to 6 are these
  // words, 7 is a separator and 8 is exit.
  switch (toolbar_index) {
    case 2: return "饮料"_gbk;
    case 3: return "副食"_gbk;
    case 4: return "香烟"_gbk;
    case 5: return "游戏点卡"_gbk;
    case 6: return "快餐"_gbk;
    default: return Text{};
  }
}

ui::WindowSpec shop_menu_window_spec() {
  using ui::ControlSpec;
  using ui::Kind;
  ui::WindowSpec s;
  s.name = "ShopMenuWindow";
  s.caption = client::client_profile(client::ClientProgram::shopmenu).caption;
  s.width = 661;
  s.height = 520;
  // The two product lists share the same rectangle, with the category one hidden at the start. The
  // amount box is disabled, so only the code sets it.
  s.controls = {
      // Separators keep their index, so the handler sees the designed numbers.
      ControlSpec{Kind::Toolbar, "工具条1", 0, 0, 641, 28}.with_items(
          {Text{}, "全部商品"_gbk, "饮料"_gbk, "副食"_gbk, "香烟"_gbk, "游戏点卡"_gbk, "快餐"_gbk, Text{},
           "退出"_gbk, Text{}})
          .with_pictures({"", "goods-all", "goods-drinks", "goods-snacks", "goods-cigarettes", "goods-game-cards",
                          "goods-fast-food", "", "exit", ""}),
      ControlSpec{Kind::ListView, "超级列表框1", 3, 59, 413, 421}.with_columns(product_columns()),
      ControlSpec{Kind::ListView, "超级列表框3", 3, 59, 413, 421}
          .with_columns(product_columns())
          .with_flags(ui::kHidden),
      ControlSpec{Kind::GroupBox, "分组框1", 434, 55, 204, 193},
      ControlSpec{Kind::Canvas, "画板1", 31, 17, 140, 160}.on("分组框1"),
      ControlSpec{Kind::TransparentLabel, "透明标签4", 478, 248, 119, 14, "双击商品加入购物栏!"_gbk},
      ControlSpec{Kind::ListView, "超级列表框2", 421, 264, 227, 128}.with_columns(
          {{"名称"_gbk, 110}, {"数量"_gbk, 50}, {"单价"_gbk, 60}}),
      ControlSpec{Kind::TransparentLabel, "透明标签1", 425, 399, 56, 14, "购买数量:"_gbk},
      ControlSpec{Kind::EditBox, "编辑框1", 480, 398, 56, 18},
      ControlSpec{Kind::PushButton, "按钮2", 543, 397, 48, 22, "修改"_gbk},
      ControlSpec{Kind::PushButton, "按钮3", 597, 397, 48, 22, "删除"_gbk},
      ControlSpec{Kind::TransparentLabel, "透明标签2", 425, 432, 56, 14, "应付金额:"_gbk},
      ControlSpec{Kind::EditBox, "编辑框2", 480, 430, 72, 18}.with_flags(ui::kDisabled),
      ControlSpec{Kind::TransparentLabel, "透明标签3", 560, 432, 14, 14, "元"_gbk},
      ControlSpec{Kind::PushButton, "按钮1", 487, 460, 96, 24, "立即购买"_gbk},
      // Text buffers, never shown.
      ControlSpec{Kind::EditBox, "编辑框3", 0, 0, 10, 10}.with_flags(ui::kHidden | ui::kMultiLine),
      ControlSpec{Kind::EditBox, "编辑框4", 0, 0, 10, 10}.with_flags(ui::kHidden | ui::kMultiLine),
  };
  // 菜单二 holds the single 删除 item, which ShopMenu wires to remove_from_cart and pops up over the
  // cart.
  s.menus = {ui::MenuSpec{"菜单二", "菜单二"_gbk, {ui::MenuItemSpec{"删除"_gbk, {}, "删除"}}, false}};
  return s;
}

}  // namespace hall::shopmenu
