// ProductWindow: listing and filtering sp.edb, adding, modifying and
// deleting products, with the catalogue text following every change.
#include <gtest/gtest.h>

#include "platform/ui/testing/ui_driver.h"
#include "server/goods/goods_service.h"
#include "tests/component/goods_catalogue/goods_fixture.h"

namespace hall::testing {
namespace drive = ui::drive;

namespace {

// Drives the product window over four seeded records; its helpers name widgets by their form names
// and wait for the window to settle after each action.
class ProductWindowTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    // The records go into sp.edb before start() and before the menu opens the window, so the list
    // and the catalogue box are built from them; the list then shows them newest first.
    add_products({{"可乐", "饮料", "3", "瓶", "cola.jpg"},
                  {"薯片", "副食", "5", "袋", ""},
                  {"打火机", "其它", "1", "个", ""},
                  {"雪碧", "饮料", "3", "瓶", ""}});
    start();
    drive::choose(win().menu("商品设置").item("商品资料管理"));
    drive::settle();
    ASSERT_TRUE(server().product_window);
  }
  // The pointer stays valid after the window closes, so a test can still ask whether it was
  // destroyed.
  ui::Window& pw() { return *server().product_window; }

  // Names of the list rows from the top.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    ui::ListView& l = pw().list("超级列表框1");
    // Column 0 holds the product name; column 4 holds the picture file name.
    for (int r = 0; r < l.row_count(); ++r) out.push_back(l.cell(r, 0).to_utf8());
    return out;
  }
  void toolbar(int index) {
    drive::click_toolbar(pw().toolbar("工具条1"), index);
    drive::settle();
  }
  // category and unit are combo indices, not text: with 0 and 1, the saved record reads 饮料 and 瓶.
  void fill(const char* name, const char* price, int category, int unit, const char* picture) {
    pw().edit("编辑框1").set_text(Text::from_utf8(name));
    pw().edit("编辑框2").set_text(Text::from_utf8(price));
    drive::choose(pw().combo("组合框1"), category);
    drive::choose(pw().combo("组合框2"), unit);
    pw().edit("编辑框3").set_text(Text::from_utf8(picture));
  }
  void click(const char* button) {
    drive::click(pw().button(button));
    drive::settle();
  }
  // 新增记录, 保存新增记录, 保存修改记录 enabled, as "111".
  std::string buttons() {
    std::string out;
    // For example, "010" means only 保存新增记录 can be pressed.
    for (const char* b : {"按钮2", "按钮3", "按钮4"}) out += pw().button(b).disabled() ? "0" : "1";
    return out;
  }
  void select(const char* name) {
    ui::ListView& l = pw().list("超级列表框1");
    int row = l.find_row(Text::from_utf8(name));
    // A fatal assertion here returns only from select(); the calling test goes on and fails at its
    // next check.
    ASSERT_GE(row, 0) << name;
    drive::click_row(l, row);
  }
  std::string last_box() {
    auto b = dialogs->last();
    // Joins text, style and title of the newest message box, as in "保存新增记录成功!/64/保存成功".
    return b.text.to_utf8() + "/" + std::to_string(b.style) + "/" + b.title.to_utf8();
  }
};

TEST_F(ProductWindowTest, ListShowsTheFileReversedAndToolbarFilters) {
  EXPECT_EQ(pw().caption(), "商品资料管理"_gbk);
  EXPECT_EQ(rows(), (std::vector<std::string>{"雪碧", "打火机", "薯片", "可乐"}));
  EXPECT_EQ(pw().list("超级列表框1").cell(3, 4), "cola.jpg"_gbk);
  // Toolbar index paired with the rows expected: 1 keeps 饮料, 2 keeps 副食, 3 and 5 match nothing,
  // and 0 shows every record again. Each filter also turns the tab control back to page 0.
  const std::pair<int, std::vector<std::string>> filters[] = {
      {1, {"雪碧", "可乐"}}, {2, {"薯片"}}, {3, {}}, {5, {}}, {0, {"雪碧", "打火机", "薯片", "可乐"}}};
  for (const auto& [button, names] : filters) {
    SCOPED_TRACE(button);
    pw().tabs("选择夹1").set_current_page(1);
    toolbar(button);
    EXPECT_EQ(pw().tabs("选择夹1").current_page(), 0);
    EXPECT_EQ(rows(), names);
  }
}

TEST_F(ProductWindowTest, AddingAProductWritesItAndRebuildsTheCatalogue) {
  // Opens the editor page with the first combo preset to index 1 and only the save-new button
  // enabled.
  toolbar(7);  // 新增商品
  EXPECT_EQ(pw().tabs("选择夹1").current_page(), 1);
  EXPECT_EQ(pw().combo("组合框1").current(), 1);
  EXPECT_EQ(buttons(), "010");
  fill("冰红茶", "2.5", 0, 1, "C:\\somewhere\\pics\\tea.jpg");
  click("按钮3");
  EXPECT_EQ(last_box(), "保存新增记录成功!/64/保存成功");
  // Only the part after the last backslash of the picture path is stored:
  // "C:\somewhere\pics\tea.jpg" becomes "tea.jpg".
  EXPECT_EQ(products().back(), "冰红茶|饮料|2.5|瓶|tea.jpg");
  EXPECT_NE(catalogue().find("√冰红茶√2.5√瓶√饮料"), std::string::npos);
  EXPECT_EQ(buttons(), "101");
  // The list is not refreshed until a filter runs.
  EXPECT_EQ(rows().size(), 4u);
  toolbar(1);
  EXPECT_EQ(rows().front(), "冰红茶");

  // 保存修改记录 right after: the record just added is rewritten.
  pw().edit("编辑框2").set_text("3"_gbk);
  click("按钮4");
  EXPECT_EQ(last_box(), "修改记录成功!/64/修改成功");
  EXPECT_EQ(products().back(), "冰红茶|饮料|3|瓶|tea.jpg");
  EXPECT_EQ(products().size(), 5u);
}

// One refused save: the typed name and price, and the message box expected in last_box() form.
struct Refusal {
  const char* name;
  const char* price;
  const char* box;
};

TEST_F(ProductWindowTest, RefusedSavesChangeNothing) {
  // A name already in sp.edb is refused whatever the list shows.
  toolbar(2);
  // An empty name is reported before the price is checked, so the case with both empty gets the
  // name message.
  const Refusal cases[] = {
      {"", "3", "商品名称不能为空!/16/错误!"},
      {"", "", "商品名称不能为空!/16/错误!"},
      {"奶茶", "", "请写入正确的单价!/16/错误!"},
      {"雪碧", "4", "库中以有此商品,请您改名后在添加!/64/重复!"},
  };
  std::vector<std::string> before = products();
  std::string text = catalogue();
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.box);
    click("按钮2");  // 新增记录
    EXPECT_EQ(buttons(), "010");
    fill(r.name, r.price, 4, 9, "");
    click("按钮3");
    EXPECT_EQ(last_box(), r.box);
    EXPECT_EQ(buttons(), "010");
    // A refused save leaves the typed name in the editor and keeps the same buttons.
    EXPECT_EQ(pw().edit("编辑框1").text(), Text::from_utf8(r.name));
  }
  EXPECT_EQ(products(), before);
  EXPECT_EQ(catalogue(), text);
}

TEST_F(ProductWindowTest, EditingFillsTheEditorAndSavesUnderTheNewName) {
  select("可乐");
  // Double-clicking the selected row fills the editor from its record and leaves only the modify
  // button enabled.
  drive::double_click_row(pw().list("超级列表框1"), pw().list("超级列表框1").selected_row());
  drive::settle();
  EXPECT_EQ(buttons(), "001");
  EXPECT_EQ(pw().tabs("选择夹1").current_page(), 1);
  EXPECT_EQ(pw().edit("编辑框1").text(), "可乐"_gbk);
  EXPECT_EQ(pw().edit("编辑框2").text(), "3"_gbk);
  EXPECT_EQ(pw().combo("组合框1").current(), 0);
  EXPECT_EQ(pw().combo("组合框2").current(), 1);
  // Shown to a person with "/" between folders.
  EXPECT_EQ(pw().edit("编辑框3").text(), shown_path(folder()) + "/pic/cola.jpg"_gbk);
  EXPECT_FALSE(pw().picture("图片框1").has_picture());  // no such file yet

  // The first save renames the record; the second finds it again under the new name and changes
  // its price, so the file still holds one record, now first.
  pw().edit("编辑框1").set_text("百事可乐"_gbk);
  click("按钮4");
  pw().edit("编辑框2").set_text("4"_gbk);
  click("按钮4");  // found again under its new name
  EXPECT_EQ(products()[0], "百事可乐|饮料|4|瓶|cola.jpg");
  EXPECT_EQ(catalogue().substr(0, catalogue().find("√薯片")), "√百事可乐√4√瓶√饮料");

  // A product without picture keeps none: the box ends in "/pic/".
  toolbar(0);
  select("薯片");
  drive::choose(pw().menu("菜单").item("修改此商品信息"));
  drive::settle();
  EXPECT_EQ(pw().edit("编辑框3").text(), shown_path(folder()) + "/pic/"_gbk);
  click("按钮4");
  EXPECT_EQ(products()[1], "薯片|副食|5|袋|");
}

TEST_F(ProductWindowTest, ChangesWithNoEditedProductWriteNothing) {
  // As opened, every editor button is enabled.
  EXPECT_EQ(buttons(), "111");
  // Switching pages by hand opens the editor with no record chosen; the modify save then reports
  // success while sp.edb keeps its four records.
  pw().tabs("选择夹1").set_current_page(1);
  fill("奶茶", "6", 0, 0, "");
  click("按钮4");
  EXPECT_EQ(last_box(), "修改记录成功!/64/修改成功");
  EXPECT_EQ(products().size(), 4u);
}

TEST_F(ProductWindowTest, BrowsingTakesTheChosenFileAndShowsIt) {
  Text path = put_picture("cola.jpg");
  toolbar(7);
  // Queues the answer to the next file dialog before 按钮1 opens one; the dialog is expected to
  // start in the pic folder.
  dialogs->choose_next({path});
  click("按钮1");
  ASSERT_FALSE(dialogs->file_requests().empty());
  EXPECT_EQ(dialogs->file_requests().back().folder, folder() + "\\pic"_gbk);
  EXPECT_EQ(pw().edit("编辑框3").text(), shown_path(path));
  EXPECT_TRUE(pw().picture("图片框1").has_picture());
  // The whole path is typed into the picture box, yet only the file name is saved.
  fill("冰红茶", "2", 0, 1, path.to_utf8().c_str());
  click("按钮3");
  EXPECT_EQ(products().back(), "冰红茶|饮料|2|瓶|cola.jpg");
}

// The picture's file name follows the last "\\" that is a character of its
// own: the trail byte 5C of 誠 is not one.
TEST_F(ProductWindowTest, PictureNameKeepsACharacterEndingIn5C) {
  Text path = put_picture("真誠.jpg");
  toolbar(7);
  dialogs->choose_next({path});
  click("按钮1");
  // The box shows the full chosen path, and the stored record keeps the whole file name.
  EXPECT_EQ(pw().edit("编辑框3").text(), shown_path(path));
  fill("冰红茶", "2", 0, 1, path.to_utf8().c_str());
  click("按钮3");
  EXPECT_EQ(products().back(), "冰红茶|饮料|2|瓶|真誠.jpg");
}

TEST_F(ProductWindowTest, DeletingRemovesTheFirstRecordOfTheName) {
  select("薯片");
  // A right-click on a selected row shows the popup menu, and its delete item acts on that
  // product.
  drive::right_click_row(pw().list("超级列表框1"), pw().list("超级列表框1").selected_row());
  drive::settle();
  ASSERT_NE(drive::shown_popup(pw()), nullptr);
  drive::choose(pw().menu("菜单").item("删除此商品信息"));
  drive::settle();
  EXPECT_EQ(rows(), (std::vector<std::string>{"雪碧", "打火机", "可乐"}));
  EXPECT_EQ(products(), (std::vector<std::string>{"可乐|饮料|3|瓶|cola.jpg", "打火机|其它|1|个|", "雪碧|饮料|3|瓶|"}));
  EXPECT_EQ(catalogue().find("薯片"), std::string::npos);
  // The deletion asks for no confirmation and reports nothing, while it drops the product from the
  // list, sp.edb and the catalogue text.
  EXPECT_TRUE(dialogs->boxes().empty());
}

TEST_F(ProductWindowTest, RightClickWithoutSelectionShowsNoMenu) {
  drive::right_click_empty(pw().list("超级列表框1"));
  drive::settle();
  EXPECT_EQ(drive::shown_popup(pw()), nullptr);
}

TEST_F(ProductWindowTest, ExitClosesAndTheMenuOpensItAgain) {
  // Toolbar index 9 closes the window; choosing the menu item again builds it anew with all four
  // records listed.
  toolbar(9);
  EXPECT_TRUE(pw().destroyed());
  drive::choose(win().menu("商品设置").item("商品资料管理"));
  drive::settle();
  EXPECT_FALSE(pw().destroyed());
  EXPECT_EQ(rows().size(), 4u);
}

}  // namespace
}  // namespace hall::testing
