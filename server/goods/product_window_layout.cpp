/*
 * Builds the declarative layout of the product-management window. A toolbar sits above a tab
 * control whose tab headers are hidden: page 0 holds the product list view, and page 1 holds the
 * editing form of labels, fields, combo boxes and buttons. A file dialog and a popup menu that is
 * not in the bar complete the spec. The category and unit item lists are built once and shared by
 * the two combo boxes and by any other caller.
 */
#include "server/goods/product_window_layout.h"

#include <string>

namespace hall {
namespace {

using ui::ControlSpec;
using ui::Kind;

constexpr const char* kTabs = "选择夹1";

// Converts the UTF-8 literals to Text in their given order; an empty list gives an empty vector.
std::vector<Text> texts(std::initializer_list<const char*> items) {
  std::vector<Text> out;
  for (const char* i : items) out.push_back(Text::from_utf8(i));
  return out;
}

// Puts a control on page 1 of the tab control named by kTabs, the editing page.
ControlSpec editor(ControlSpec c) { return c.on(kTabs, 1); }
// Labels all get height 20 and an empty name, so handlers never look them up by name.
ControlSpec label(int l, int t, int w, const char* caption) {
  return editor(control(Kind::TransparentLabel, "", l, t, w, 20, caption));
}

}  // namespace

const std::vector<Text>& product_categories() {
  // A function-local static is built on first call only, so the returned reference stays valid for
  // the rest of the program.
  static const std::vector<Text> items = texts({"饮料", "副食", "香烟", "游戏点卡", "快餐", "其它"});
  return items;
}

const std::vector<Text>& product_units() {
  static const std::vector<Text> items =
      texts({"个", "瓶", "袋", "包", "张", "盒", "串", "打", "箱", "份", "桶"});
  return items;
}

ui::WindowSpec product_window_spec() {
  ui::WindowSpec w;
  w.name = "ProductWindow";
  w.caption = "商品资料管理"_gbk;
  // As wide as the toolbar's eight buttons need in every skin (about 700
  // px), with room for a larger font.
  w.width = 760;
  w.height = 400;
  auto& c = w.controls;
  // Empty captions are the separators (indices 6, 8, 10).
  c.push_back(control(Kind::Toolbar, "工具条1", 0, 0, 760, 30)
                  .with_items(texts({"全部商品", "饮 料", "副 食", "香 烟", "游戏点卡", "快 餐", "",
                                     "新增商品", "", "退 出", ""}))
                  .with_pictures({"goods-all", "goods-drinks", "goods-snacks", "goods-cigarettes",
                                  "goods-game-cards", "goods-fast-food", "", "add", "", "exit", ""}));
  // Pages are switched by the window's operations, not by tab headers.
  c.push_back(control(Kind::TabControl, "选择夹1", 0, 32, 760, 368)
                  .with_flags(ui::kNoTabs)
                  .with_items(texts({"商品列表", "商品编辑"})));
  // Page 0 of the tab control holds the list; its column widths add up to 220+110+90+70+230 = 720,
  // which fits inside the list's 745 px.
  c.push_back(control(Kind::ListView, "超级列表框1", 5, 5, 745, 355)
                  .on(kTabs, 0)
                  .with_columns({{"名称"_gbk, 220}, {"类别"_gbk, 110}, {"单价"_gbk, 90}, {"单位"_gbk, 70},
                                 {"图片"_gbk, 230}}));

  // Form rows step down 35 px from top 20, and each field sits 2 px above its label (label at 55,
  // field at 53).
  c.push_back(label(20, 20, 50, "名称:"));
  c.push_back(editor(control(Kind::EditBox, "编辑框1", 70, 18, 200, 22)));
  c.push_back(label(20, 55, 50, "单价:"));
  c.push_back(editor(control(Kind::EditBox, "编辑框2", 70, 53, 120, 22)));
  c.push_back(label(195, 55, 20, "元"));
  c.push_back(label(20, 90, 50, "类别:"));
  // Takes the same vector that product_categories returns, so the combo's item order matches it.
  c.push_back(editor(control(Kind::ComboBox, "组合框1", 70, 88, 120, 22)).with_items(product_categories()));
  c.push_back(label(20, 125, 50, "单位:"));
  c.push_back(editor(control(Kind::ComboBox, "组合框2", 70, 123, 120, 22)).with_items(product_units()));
  c.push_back(label(20, 160, 50, "图片:"));
  c.push_back(editor(control(Kind::EditBox, "编辑框3", 70, 158, 250, 22)));
  c.push_back(editor(control(Kind::PushButton, "按钮1", 325, 157, 60, 24, "浏览")));
  // The picture box sits at x 400, right of the 250-wide picture field and its browse button,
  // which end at 385.
  c.push_back(editor(control(Kind::PictureBox, "图片框1", 400, 18, 140, 160)));
  c.push_back(editor(control(Kind::PushButton, "按钮2", 70, 200, 100, 28, "新增记录")));
  c.push_back(editor(control(Kind::PushButton, "按钮3", 180, 200, 100, 28, "保存新增记录")));
  c.push_back(editor(control(Kind::PushButton, "按钮4", 290, 200, 100, 28, "保存修改记录")));
  c.push_back(label(20, 250, 60, "说明:"));
  c.push_back(label(20, 275, 520, "请将图片放在程序目录下的pic文件夹里(否则无法显示!)"));
  c.push_back(label(20, 300, 520, "图片格式支持:gif.jpg.bmp等格式,(图片越小越好!)"));
  // The dialog has zero size and no tab page; its one item is a filter in the form
  // description|patterns.
  c.push_back(control(Kind::FileDialog, "通用对话框1", 0, 0, 0, 0).with_items(texts({"图片文件|*.bmp;*.jpg;*.gif"})));

  // Setting in_bar to false keeps this menu out of the menu bar, so its two items are reached only
  // as a popup.
  w.menus = {{"菜单", "菜单"_gbk, {{"修改此商品信息"_gbk}, {"删除此商品信息"_gbk}}, /*in_bar=*/false}};
  return w;
}

}  // namespace hall
