// shopmenu against a scripted shop channel: the catalogue, pictures, the
// cart and its amount, the order bytes and the server's other replies.
#include <gtest/gtest.h>

#include <memory>

#include "clients/shopmenu/shop_menu.h"
#include "platform/net/compression.h"
#include "platform/net/host_name.h"
#include "platform/ui/testing/ui_driver.h"
#include "shared/tick_list.h"
#include "tests/support/client/client_fixture.h"
#include "tests/support/client/fake_server.h"

namespace hall::testing {
namespace {

using shopmenu::ShopMenu;
namespace drive = ui::drive;

// The catalogue as the server sends it: name, price, unit, category.
Text catalogue() {
  // Five products of four elements each. 冷饮料类 holds the word 饮料, so the 饮料 filter below keeps two
  // rows, not one.
  return tick_list_write({"可乐"_gbk, "3"_gbk, "瓶"_gbk, "饮料"_gbk,            //
                          "泡面"_gbk, "4.5"_gbk, "桶"_gbk, "快餐"_gbk,          //
                          "冰红茶"_gbk, "2.5"_gbk, "瓶"_gbk, "冷饮料类"_gbk,    //
                          "火腿"_gbk, "2"_gbk, "根"_gbk, "副食"_gbk,            //
                          "毛巾"_gbk, "10"_gbk, "条"_gbk, "杂货"_gbk});
}

// Each test starts with a ShopMenu loaded against two scripted servers, and the catalogue request
// already received by the shop server. Tests that count shop.received() therefore start from one
// message.
class ShopMenuTest : public ClientTest {
 protected:
  // Order matters: the server address and both ports are set before window_load, because loading
  // the window is what sends the first request.
  void SetUp() override {
    ClientTest::SetUp();
    set_client("serverip", "127.0.0.1"_gbk);
    // The title server answers every message with the bare title reply, whatever the message
    // holds.
    title.on_message = [this](const Bytes&) { title.reply("标题来了"_gbk); };
    menu = std::make_unique<ShopMenu>();
    menu->frame.shop_port = shop.port();
    menu->frame.title_port = title.port();
    ui::window_load(menu->main_window(), false);
    // A timeout here fails SetUp, so no test body runs without the initial request having arrived.
    ASSERT_TRUE(pump_until([&] { return shop.received().size() == 1; }));
    ASSERT_FALSE(program_ended);
  }
  // The menu is destroyed first, while the base fixture is still set up; the base teardown then
  // runs on a program with no menu left.
  void TearDown() override {
    menu.reset();
    ClientTest::TearDown();
  }

  // The server's reply, compressed whole as the shop channel sends it.
  void send(const Text& reply) { shop.reply(data_compress(reply.gbk())); }
  // The wait also checks the last cell of the last row, so it ends only once the fill has written
  // the whole catalogue, not just five rows.
  void load_catalogue() {
    send("列表"_gbk + catalogue());
    ASSERT_TRUE(pump_until([&] { return products().row_count() == 5 && products().cell(4, 3) == "杂货"_gbk; }));
  }

  ui::ListView& products() { return menu->win().list("超级列表框1"); }
  ui::ListView& category() { return menu->win().list("超级列表框3"); }
  ui::ListView& cart() { return menu->win().list("超级列表框2"); }
  Text amount() { return menu->win().edit("编辑框2").text(); }
  // Copies the first `columns` cells of every row, so a whole list can be compared with one
  // expectation.
  std::vector<std::vector<Text>> rows(ui::ListView& l, int columns) {
    std::vector<std::vector<Text>> out;
    for (int r = 0; r < l.row_count(); ++r) {
      out.emplace_back();
      for (int c = 0; c < columns; ++c) out.back().push_back(l.cell(r, c));
    }
    return out;
  }
  // Clicking the row selects it and copies its quantity into 编辑框1. The typed text then replaces
  // that quantity, and 按钮2 applies it to the selected row.
  void set_quantity(int cart_row, const Text& q) {
    drive::click_row(cart(), cart_row);
    menu->win().edit("编辑框1").set_text(q);
    drive::click(menu->win().button("按钮2"));
  }

  // shop records what the menu sends and sends scripted replies; title only answers title
  // requests.
  FakeServer shop, title;
  std::unique_ptr<ShopMenu> menu;
};

// At start only the catalogue is asked for, and the category view stays hidden until a filter is
// chosen.
TEST_F(ShopMenuTest, AsksForTheCatalogueOnTheShopPort) {
  EXPECT_EQ(shop.received_texts(), std::vector<Text>{"商品列表"_gbk});
  EXPECT_EQ(products().row_count(), 0);
  EXPECT_TRUE(products().visible());
  EXPECT_FALSE(category().visible());
}

TEST_F(ShopMenuTest, TheCatalogueFillsTheListFourElementsARow) {
  load_catalogue();
  EXPECT_EQ(rows(products(), 4), (std::vector<std::vector<Text>>{{"可乐"_gbk, "3"_gbk, "瓶"_gbk, "饮料"_gbk},
                                                                  {"泡面"_gbk, "4.5"_gbk, "桶"_gbk, "快餐"_gbk},
                                                                  {"冰红茶"_gbk, "2.5"_gbk, "瓶"_gbk, "冷饮料类"_gbk},
                                                                  {"火腿"_gbk, "2"_gbk, "根"_gbk, "副食"_gbk},
                                                                  {"毛巾"_gbk, "10"_gbk, "条"_gbk, "杂货"_gbk}}));
  // 编辑框3 keeps the payload the fill read, which the menu also holds in product_list_payload.
  EXPECT_EQ(menu->win().edit("编辑框3").text(), menu->product_list_payload);
}

// 小太阳, 选题 and 病态 hold the bytes of "√" (A1 CC) across two characters;
// 真誠 ends in 5C. The catalogue is split at whole ticks only.
TEST_F(ShopMenuTest, HardNamesMakeWholeRows) {
  send("列表"_gbk + tick_list_write({"小太阳"_gbk, "3"_gbk, "瓶"_gbk, "选题"_gbk,  //
                                     "真誠"_gbk, "1"_gbk, "个"_gbk, "病态"_gbk}));
  // Waiting for the last cell of row 1 means the fill has finished; a split inside a character
  // would have shifted this cell.
  ASSERT_TRUE(pump_until(
      [&] { return products().row_count() == 2 && products().cell(1, 3) == "病态"_gbk; }));
  EXPECT_EQ(rows(products(), 4),
            (std::vector<std::vector<Text>>{{"小太阳"_gbk, "3"_gbk, "瓶"_gbk, "选题"_gbk},
                                            {"真誠"_gbk, "1"_gbk, "个"_gbk, "病态"_gbk}}));
}

// A list of no elements gives no row; three elements give no whole row; six give one row, and the
// two elements after it are dropped.
TEST_F(ShopMenuTest, EmptyOrShortCataloguesGiveOnlyWholeRows) {
  using Rows = std::vector<std::vector<Text>>;
  struct Case {
    std::vector<Text> elements;
    Rows rows;
  } cases[] = {{{}, {}},
               {{"a"_gbk, "1"_gbk, "b"_gbk}, {}},
               {{"a"_gbk, "1"_gbk, "b"_gbk, "c"_gbk, "x"_gbk, "2"_gbk}, {{"a"_gbk, "1"_gbk, "b"_gbk, "c"_gbk}}}};
  ui::EditBox& buffer = menu->win().edit("编辑框3");
  ui::Canvas& canvas = menu->win().canvas("画板1");
  for (const Case& c : cases) {
    Text list = tick_list_write(c.elements);
    SCOPED_TRACE(list.to_utf8());
    // Each case first clears the rows, the buffer and the picture, so the waits below can only be
    // met by this case's reply.
    products().clear();
    buffer.set_text("before"_gbk);
    canvas.set_picture(Bytes{});
    send("列表"_gbk + list);
    // The fill has begun: its buffer holds the list without the leading tick.
    Text payload = c.elements.empty() ? Text{} : Text::from_gbk(list.gbk().substr(2));
    ASSERT_TRUE(pump_until([&] { return buffer.text() == payload; }));
    // The fill is a worker nothing waits for: once it has begun, a marker
    // reply sent after the list gives it a whole round trip to write any
    // row before the marker's picture shows.
    send("无找"_gbk);
    ASSERT_TRUE(pump_until([&] { return canvas.has_picture(); }));
    EXPECT_EQ(rows(products(), 4), c.rows);
  }
}

TEST_F(ShopMenuTest, SelectingAProductAsksForItsPictureAndShowsTheAnswer) {
  load_catalogue();
  drive::click_row(products(), 1);
  // Selecting row 1 sends one more message, "图片" followed by that row's name.
  ASSERT_TRUE(pump_until([&] { return shop.received().size() == 2; }));
  EXPECT_EQ(shop.received_texts().back(), "图片泡面"_gbk);

  Bytes jpeg = shopmenu::product_placeholder_picture();
  ASSERT_FALSE(jpeg.empty());
  shop.reply(data_compress("图片"_gbk.gbk() + jpeg));
  ui::Canvas& canvas = menu->win().canvas("画板1");
  ASSERT_TRUE(pump_until([&] { return canvas.has_picture(); }));
  EXPECT_EQ(canvas.picture(), jpeg);

  // The canvas is cleared first, so the wait below can only be met by the picture the 无找 reply
  // brings, which is the placeholder.
  canvas.set_picture(Bytes{});
  send("无找"_gbk);
  ASSERT_TRUE(pump_until([&] { return canvas.has_picture(); }));
  EXPECT_EQ(canvas.picture(), shopmenu::product_placeholder_picture());
}

TEST_F(ShopMenuTest, FiltersShowRowsWhoseCategoryHoldsTheWord) {
  load_catalogue();
  auto before = rows(products(), 4);
  ui::Toolbar& bar = menu->win().toolbar("工具条1");
  // Toolbar buttons by index: 0 is a separator, 1 全部商品, 2 饮料, 5 游戏点卡, 6 快餐 and 8 退出. A filter
  // switches from the full list to the category view.
  drive::click_toolbar(bar, 2);  // 饮料
  EXPECT_TRUE(category().visible());
  EXPECT_FALSE(products().visible());
  EXPECT_EQ(rows(category(), 4), (std::vector<std::vector<Text>>{{"可乐"_gbk, "3"_gbk, "瓶"_gbk, "饮料"_gbk},
                                                                  {"冰红茶"_gbk, "2.5"_gbk, "瓶"_gbk, "冷饮料类"_gbk}}));
  drive::click_toolbar(bar, 5);  // 游戏点卡: none
  EXPECT_EQ(category().row_count(), 0);
  // Clicking the separator leaves the category view showing.
  drive::click_toolbar(bar, 0);  // a separator changes nothing
  EXPECT_TRUE(category().visible());
  drive::click_toolbar(bar, 1);  // 全部商品
  EXPECT_FALSE(category().visible());
  EXPECT_TRUE(products().visible());
  EXPECT_EQ(rows(products(), 4), before);
  EXPECT_FALSE(program_ended);
  // Exiting ends the program at once and shows no box.
  drive::click_toolbar(bar, 8);  // 退出, without a question
  EXPECT_TRUE(program_ended);
  EXPECT_TRUE(dialogs->boxes().empty());
}

TEST_F(ShopMenuTest, TheCategoryViewSelectsAndAddsLikeTheFullList) {
  load_catalogue();
  drive::click_toolbar(menu->win().toolbar("工具条1"), 6);  // 快餐
  drive::click_row(category(), 0);
  ASSERT_TRUE(pump_until([&] { return shop.received().size() == 2; }));
  EXPECT_EQ(shop.received_texts().back(), "图片泡面"_gbk);
  drive::double_click_row(category(), 0);
  // The category view's row 0 is 泡面, the only 快餐 product, and its double click adds it to the cart
  // just as the full list does.
  EXPECT_EQ(rows(cart(), 3), (std::vector<std::vector<Text>>{{"泡面"_gbk, "1"_gbk, "4.5"_gbk}}));
  EXPECT_EQ(amount(), "4.5"_gbk);
}

TEST_F(ShopMenuTest, DoubleClicksBuildTheCartAndTheAmount) {
  load_catalogue();
  for (int i = 0; i < 3; ++i) drive::double_click_row(products(), 0);
  // Cart columns are name, quantity and unit price. Three double clicks on 可乐 raise one row to
  // quantity 3, and the amount is 3 × 3 = 9.
  EXPECT_EQ(amount(), "9"_gbk);
  drive::double_click_row(products(), 2);
  EXPECT_EQ(rows(cart(), 3), (std::vector<std::vector<Text>>{{"可乐"_gbk, "3"_gbk, "3"_gbk},
                                                              {"冰红茶"_gbk, "1"_gbk, "2.5"_gbk}}));
  // Amount: 3 × 3 + 1 × 2.5 = 11.5.
  EXPECT_EQ(amount(), "11.5"_gbk);
  drive::click_row(cart(), 0);
  EXPECT_EQ(menu->win().edit("编辑框1").text(), "3"_gbk);
}

TEST_F(ShopMenuTest, QuantityChangesAreCheckedAndRecounted) {
  load_catalogue();
  drive::double_click_row(products(), 0);  // 可乐 3
  drive::double_click_row(products(), 1);  // 泡面 4.5
  struct Case {
    const char* typed;
    bool accepted;
    const char* amount;
  } cases[] = {{"0", false, "7.5"}, {"-2", false, "7.5"}, {"abc", false, "7.5"},
               {"2.5", true, "14.25"}, {"4", true, "21"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dialogs->clear();
    Text before = cart().cell(1, 1);
    set_quantity(1, Text::from_utf8(c.typed));
    if (c.accepted) {
      EXPECT_TRUE(dialogs->boxes().empty());
      EXPECT_EQ(cart().cell(1, 1), Text::from_utf8(c.typed));
    } else {
      // Every refusal shows exactly one box, with style 16, and leaves the quantity as it was.
      ASSERT_EQ(dialogs->boxes().size(), 1u);
      EXPECT_EQ(dialogs->last().text, "您准备干什么?"_gbk);
      EXPECT_EQ(dialogs->last().title, "哈哈"_gbk);
      EXPECT_EQ(dialogs->last().style, 16);
      EXPECT_EQ(cart().cell(1, 1), before);
    }
    if (c.accepted) {
      EXPECT_EQ(amount(), Text::from_utf8(c.amount));
    }
  }
}

TEST_F(ShopMenuTest, RemovingRowsRecountsDownToZero) {
  load_catalogue();
  drive::double_click_row(products(), 0);
  drive::double_click_row(products(), 3);
  drive::click_row(cart(), 0);
  // Removing row 0 (可乐) leaves 火腿 alone, and the amount is recounted to 2.
  drive::click(menu->win().button("按钮3"));
  EXPECT_EQ(rows(cart(), 3), (std::vector<std::vector<Text>>{{"火腿"_gbk, "1"_gbk, "2"_gbk}}));
  EXPECT_EQ(amount(), "2"_gbk);
  // The popup's 删除 does the same.
  drive::right_click_row(cart(), 0);
  ui::Menu* popup = drive::shown_popup(menu->win());
  ASSERT_NE(popup, nullptr);
  drive::choose(popup->item("删除"));
  // The popup's choice takes effect only after pumping, so the test waits for the cart to empty.
  ASSERT_TRUE(pump_until([&] { return cart().row_count() == 0; }));
  EXPECT_EQ(amount(), "0"_gbk);
}

// After 删除 no cart row is selected: the next 修改 and 删除 ask for a
// choice instead of acting on a row nobody chose.
TEST_F(ShopMenuTest, AfterARemovalTheNextChangeOrRemovalAsksForAChoice) {
  load_catalogue();
  drive::double_click_row(products(), 0);
  drive::double_click_row(products(), 0);  // 可乐 x2
  drive::double_click_row(products(), 2);  // 冰红茶 x1
  drive::click_row(cart(), 1);
  drive::click(menu->win().button("按钮3"));
  ASSERT_EQ(rows(cart(), 3), (std::vector<std::vector<Text>>{{"可乐"_gbk, "2"_gbk, "3"_gbk}}));
  // Once a row is removed, no cart row is selected.
  EXPECT_EQ(cart().selected_row(), -1);
  dialogs->clear();
  drive::click(menu->win().button("按钮2"));
  drive::click(menu->win().button("按钮3"));
  // Both refusals show their box in click order; the cart and its amount, 2 × 3 = 6, are
  // unchanged.
  ASSERT_EQ(dialogs->boxes().size(), 2u);
  EXPECT_EQ(dialogs->boxes()[0].text, "请先选择您要修改的商品!"_gbk);
  EXPECT_EQ(dialogs->boxes()[1].text, "请先选择您要删除的商品!"_gbk);
  EXPECT_EQ(rows(cart(), 3), (std::vector<std::vector<Text>>{{"可乐"_gbk, "2"_gbk, "3"_gbk}}));
  EXPECT_EQ(amount(), "6"_gbk);
}

TEST_F(ShopMenuTest, CartButtonsWithoutASelectionShowTheirBox) {
  struct Case {
    const char* button;
    const char* text;
  } cases[] = {{"按钮2", "请先选择您要修改的商品!"},
               {"按钮3", "请先选择您要删除的商品!"},
               {"按钮1", "请先选择您要购买的商品!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    dialogs->clear();
    drive::click(menu->win().button(c.button));
    ASSERT_EQ(dialogs->boxes().size(), 1u);
    EXPECT_EQ(dialogs->last().text, Text::from_utf8(c.text));
    EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
    EXPECT_EQ(dialogs->last().style, 16);
  }
  // After pumping, only the initial catalogue request has been sent: a refusal sends nothing.
  pump(50);
  EXPECT_EQ(shop.received().size(), 1u);
}

TEST_F(ShopMenuTest, AConfirmedOrderSendsEveryCartRowAndEmptiesTheCart) {
  load_catalogue();
  drive::double_click_row(products(), 0);
  drive::double_click_row(products(), 0);
  drive::double_click_row(products(), 1);
  // Each double click's selection also asked for a picture.
  pump(100);
  size_t before = shop.received().size();
  // The next box is answered Yes before the click that shows it.
  dialogs->answer_next(ui::kYes);
  drive::click(menu->win().button("按钮1"));
  ASSERT_TRUE(pump_until([&] { return shop.received().size() == before + 1; }));
  Text h = local_host_name();
  const Text& t = tick_separator();
  // Each cart row adds the local host name, the product name and the quantity, each after a tick;
  // prices are not sent. The box lists the names after commas and uses style 36.
  EXPECT_EQ(shop.received_texts().back(),
            "购买"_gbk + t + h + t + "可乐"_gbk + t + "2"_gbk + t + h + t + "泡面"_gbk + t + "1"_gbk);
  EXPECT_EQ(dialogs->last().text, "您是否要购买,可乐,泡面"_gbk);
  EXPECT_EQ(dialogs->last().title, "确认?"_gbk);
  EXPECT_EQ(dialogs->last().style, 36);
  EXPECT_EQ(cart().row_count(), 0);
  EXPECT_EQ(amount(), "0"_gbk);
}

TEST_F(ShopMenuTest, AnsweringNoKeepsTheCartAndSendsNothing) {
  load_catalogue();
  drive::double_click_row(products(), 1);
  pump(100);
  size_t before = shop.received().size();
  // Answering No sends nothing and keeps the cart row and its amount of 4.5.
  dialogs->answer_next(ui::kNo);
  drive::click(menu->win().button("按钮1"));
  pump(100);
  EXPECT_EQ(shop.received().size(), before);
  EXPECT_EQ(cart().row_count(), 1);
  EXPECT_EQ(amount(), "4.5"_gbk);
}

TEST_F(ShopMenuTest, RestHourShowsItsWarning) {
  // The 休息 reply shows its warning with style 48, with no request from the menu before it.
  send("休息"_gbk);
  ASSERT_TRUE(pump_until([&] { return !dialogs->boxes().empty(); }));
  EXPECT_EQ(dialogs->last().text, "现在服务端不允许购买商品,请到吧台购买!"_gbk);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
  EXPECT_EQ(dialogs->last().style, 48);
}

TEST_F(ShopMenuTest, UnknownShortAndUncompressedRepliesAreIgnored) {
  // Unknown words, a reply too short to hold a command, 列表 followed by non-tick bytes, an
  // uncompressed reply and a malformed frame all pass with no box, no picture and no end of the
  // program.
  for (const char* other : {"商品", "休", "可以呼叫", "列表x"}) send(Text::from_utf8(other));
  shop.reply("休息"_gbk);  // not compressed
  shop.reply(Bytes("\0\0\0\x09garbage!", 12));
  pump(150);
  EXPECT_TRUE(dialogs->boxes().empty());
  EXPECT_FALSE(menu->win().canvas("画板1").has_picture());
  EXPECT_FALSE(program_ended);
}

}  // namespace
}  // namespace hall::testing
