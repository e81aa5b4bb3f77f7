// The order list of the 商品管理 page: rows from order lines, the details
// of the selected order, and finishing orders as sales or withdrawing them.
#include <gtest/gtest.h>

#include <QMenu>

#include "platform/ui/dialogs.h"
#include "server/goods/goods_service.h"
#include "server/goods/order_list.h"
#include "tests/component/goods_orders/goods_fixture.h"

namespace hall::testing {
namespace {

using OrderList = GoodsTest;

class OrderActions : public GoodsTest {
 protected:
  // Rows A00 .. A06, one second apart; products cycle through the catalogue.
  void add_seven_rows() {
    const char* products[] = {"可乐", "薯片", "泡面"};
    for (int i = 0; i < 7; ++i) {
      add_order_row(server(), gbk("A0" + std::to_string(i)), gbk(products[i % 3]),
                    gbk(std::to_string(i + 1)));
      clock->advance(1000);
    }
  }
  void select(std::initializer_list<int> rows) {
    bool first = true;
    for (int r : rows) {
      drive::click_row(orders(), r, first ? drive::Mod::none : drive::Mod::ctrl);
      first = false;
    }
    ASSERT_EQ(orders().selected_rows(), std::vector<int>(rows));
  }
  void choose(const char* item) { drive::choose(win().menu("商品进入").item(item)); }
  std::vector<std::string> machines() {
    std::vector<std::string> out;
    for (const Row& r : rows_of(orders(), 1)) out.push_back(r[0]);
    return out;
  }
};

TEST_F(OrderList, EachOrderLineBecomesARowAtTheEnd) {
  add_order_row(server(), "A01"_gbk, "可乐"_gbk, "2"_gbk);
  clock->advance(1000);
  add_order_row(server(), "A02"_gbk, "口香糖"_gbk, "1"_gbk);  // not in the catalogue
  clock->advance(1000);
  add_order_row(server(), "A03"_gbk, "薯片"_gbk, "3"_gbk);
  clock->set_now(DateTime::from_local(2026, 12, 13));
  add_order_row(server(), "A04"_gbk, "泡面"_gbk, "1"_gbk);
  EXPECT_EQ(rows_of(orders(), 7),
            (std::vector<Row>{
                // Two records named 可乐: the first in file order gives price and unit.
                {"A01", "可乐", "3", "2", "瓶", "2026-12-12 12:00:00", "未处理"},
                {"A02", "口香糖", "", "", "", "", ""},
                {"A03", "薯片", "2.5", "3", "袋", "2026-12-12 12:00:02", "未处理"},
                // Midnight keeps its time: every row has the full date-time form.
                {"A04", "泡面", "4", "1", "桶", "2026-12-13 00:00:00", "未处理"},
            }));
}

TEST_F(OrderList, SelectingARowShowsItsOrderAndPicture) {
  ASSERT_TRUE(file_write_all(folder() + "\\pic\\chips.jpg"_gbk, "chips picture"));
  add_order_row(server(), "A01"_gbk, "可乐"_gbk, "2"_gbk);
  add_order_row(server(), "A02"_gbk, "泡面"_gbk, "3"_gbk);    // no picture named
  add_order_row(server(), "A03"_gbk, "口香糖"_gbk, "1"_gbk);  // not in the catalogue
  add_order_row(server(), "A04"_gbk, "薯片"_gbk, "3"_gbk);
  ASSERT_TRUE(file_delete(folder() + "\\pic\\chips.jpg"_gbk));
  add_order_row(server(), "A05"_gbk, "薯片"_gbk, "3"_gbk);   // its picture file is gone

  const Bytes placeholder = product_placeholder_picture();
  ASSERT_GE(placeholder.size(), 2u);
  EXPECT_EQ(placeholder.substr(0, 2), "\xFF\xD8");  // the JPEG that ships in images/
  const std::string at = "2026-12-12 12:00:00";
  struct Case {
    int row;
    Bytes picture;
    Row boxes;  // 编辑框11 .. 编辑框15
  };
  const Case cases[] = {
      {0, cola_picture(), {"A01", "可乐", "3", "2", at + "时购买未处理共6元"}},
      {1, placeholder, {"A02", "泡面", "4", "3", at + "时购买未处理"}},
      // An unlisted product: the details of the order before stay.
      {2, placeholder, {"A02", "泡面", "4", "3", at + "时购买未处理"}},
      {4, placeholder, {"A05", "薯片", "2.5", "3", at + "时购买未处理"}},
      {0, cola_picture(), {"A01", "可乐", "3", "2", at + "时购买未处理共6元"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    drive::click_row(orders(), c.row);
    EXPECT_EQ(win().canvas("画板1").picture(), c.picture);
    Row boxes;
    for (const char* box : {"编辑框11", "编辑框12", "编辑框13", "编辑框14", "编辑框15"})
      boxes.push_back(win().edit(box).text().to_utf8());
    EXPECT_EQ(boxes, c.boxes);
  }
}

TEST_F(OrderList, TheTotalOfAFractionalPriceKeepsItsFraction) {
  ASSERT_TRUE(file_write_all(folder() + "\\pic\\chips.jpg"_gbk, "chips picture"));
  add_order_row(server(), "A01"_gbk, "薯片"_gbk, "3"_gbk);
  drive::click_row(orders(), 0);
  EXPECT_EQ(win().edit("编辑框15").text(), "2026-12-12 12:00:00时购买未处理共7.5元"_gbk);
}

TEST_F(OrderActions, ProcessingRecordsTheSelectedRowsAsSalesOfTheirOrderDay) {
  add_seven_rows();
  // The last order arrives after midnight; they are processed a day later.
  orders().set_cell(6, kOrderTime, "2026-12-13 00:00:05"_gbk);
  clock->set_now(DateTime::from_local(2026, 12, 14, 9, 0, 0));
  select({1, 4, 6});
  dialogs->answer_next(ui::kYes);
  choose("加入以处理");

  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "您是否要把这3项记录加入以处理?"_gbk);
  EXPECT_EQ(dialogs->last().style, 36);
  EXPECT_EQ(dialogs->last().title, "确认?"_gbk);
  EXPECT_EQ(read_records("xs.edb"), (std::vector<Row>{
                                        {"A01", "薯片", "2.5", "2", "袋", "2026-12-12"},
                                        {"A04", "薯片", "2.5", "5", "袋", "2026-12-12"},
                                        {"A06", "可乐", "3", "7", "瓶", "2026-12-13"},
                                    }));
  EXPECT_EQ(machines(), (std::vector<std::string>{"A00", "A02", "A03", "A05"}));
}

TEST_F(OrderActions, UndoDropsTheSelectedRowsWithoutATrace) {
  add_seven_rows();
  select({0, 2, 3});
  dialogs->answer_next(ui::kYes);
  choose("撤销购买记录");
  EXPECT_EQ(dialogs->last().text, "您是否要把这3项记录撤销?"_gbk);
  EXPECT_EQ(dialogs->last().style, 36);
  EXPECT_EQ(dialogs->last().title, "确认?"_gbk);
  EXPECT_EQ(machines(), (std::vector<std::string>{"A01", "A04", "A05", "A06"}));
  EXPECT_TRUE(read_records("xs.edb").empty());
}

TEST_F(OrderActions, AnsweringNoOrSelectingNothingChangesNothing) {
  add_seven_rows();
  const std::vector<Row> before = rows_of(orders(), 7);
  for (const char* item : {"加入以处理", "撤销购买记录"}) {
    SCOPED_TRACE(item);
    dialogs->clear();
    select({2, 5});
    choose(item);  // no queued answer: the question gets No
    EXPECT_EQ(dialogs->boxes().size(), 1u);
    EXPECT_EQ(rows_of(orders(), 7), before);

    // The menu opens over an empty area too; then the items do nothing.
    dialogs->clear();
    orders().select_row(-1);
    ASSERT_TRUE(orders().selected_rows().empty());
    drive::right_click_empty(orders());
    drive::settle();
    EXPECT_TRUE(win().menu("商品进入").shown());
    win().menu("商品进入").qt_menu()->close();
    choose(item);
    EXPECT_TRUE(dialogs->boxes().empty());
    EXPECT_EQ(rows_of(orders(), 7), before);
  }
  EXPECT_TRUE(read_records("xs.edb").empty());
}

TEST_F(OrderActions, AnOrderArrivingWhileTheQuestionIsOpenStaysInTheList) {
  add_seven_rows();
  select({0, 6});
  dialogs->answer_next(ui::kYes, [&] { add_order_row(server(), "B01"_gbk, "可乐"_gbk, "1"_gbk); });
  choose("加入以处理");
  EXPECT_EQ(machines(), (std::vector<std::string>{"A01", "A02", "A03", "A04", "A05", "B01"}));
  ASSERT_EQ(read_records("xs.edb").size(), 2u);
  EXPECT_EQ(read_records("xs.edb")[1][0], "A06");
}

TEST_F(OrderActions, RowsStayWhenTheirSalesCannotBeWritten) {
  add_seven_rows();
  ASSERT_TRUE(file_delete(folder() + "\\edb\\xs.edb"_gbk));
  select({1, 2});
  dialogs->answer_next(ui::kYes);
  choose("加入以处理");
  EXPECT_EQ(orders().row_count(), 7);
  EXPECT_EQ(dialogs->last().style, 16);
  EXPECT_FALSE(file_exists(folder() + "\\edb\\xs.edb"_gbk));  // never created
}

}  // namespace
}  // namespace hall::testing
