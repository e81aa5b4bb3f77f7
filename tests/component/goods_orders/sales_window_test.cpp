// The sales records window: listing the sales of a period (optionally of
// one product) with their totals, and deleting them.
#include <gtest/gtest.h>

#include "platform/ui/dialogs.h"
#include "server/goods/sales_window.h"
#include "tests/component/goods_orders/goods_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {
namespace {

class SalesWindowTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    append_records("xs.edb", {
                                 {"A01", "可乐", "3", "1", "瓶", "2026-12-11"},
                                 {"A02", "薯片", "2.5", "2", "袋", "2026-12-12"},
                                 {"A03", "可乐", "3", "1", "瓶", "2026-12-12"},
                                 {"A04", "可乐 ", "3", "2", "瓶", "2026-12-12"},
                                 {"A05", "泡面", "4", "1", "桶", "2026-12-13"},
                                 {"A06", "可乐", "3", "1", "瓶", "2027-01-02"},
                                 {"A07", "泡面", "4", "x", "桶", ""},
                                 {"A08", "薯片", "2.5", "1", "袋", "2027-01-03"},
                             });
    start();
  }
  ui::Window& open() {
    drive::choose(win().menu("商品设置").item("商品销售记录管理"));
    EXPECT_TRUE(server().sales_window && server().sales_window->loaded());
    return *server().sales_window;
  }
  void set_period(ui::Window& w, const char* from, const char* to, const char* product) {
    w.edit("编辑框1").set_text(gbk(from));
    w.edit("编辑框2").set_text(gbk(to));
    w.edit("编辑框3").set_text(gbk(product));
  }
  static std::vector<std::string> machines(ui::Window& w) {
    std::vector<std::string> out;
    for (const Row& r : rows_of(w.list("超级列表框7"), 1)) out.push_back(r[0]);
    return out;
  }
  static std::string totals(ui::Window& w) { return w.label("透明标签4").text().to_utf8(); }
  // A click on 查寻记录 or 删除记录, and the window once it shows the result
  // (the records are read and deleted off the user-interface thread).
  void press(ui::Window& w, const char* button) {
    drive::click(w.button(button));
    EXPECT_TRUE(wait_for([] { return !sales_records_under_way(); }, 60000));
  }
};

TEST_F(SalesWindowTest, OpensOnTodayAndListsTodaysSalesInFileOrder) {
  ui::Window& w = open();
  EXPECT_EQ(w.caption(), "商品销售记录管理"_gbk);
  EXPECT_EQ(w.edit("编辑框1").text(), "2026-12-12"_gbk);
  EXPECT_EQ(w.edit("编辑框2").text(), "2026-12-12"_gbk);
  EXPECT_EQ(totals(w), "统计:共有0条销售记录.共销售0元");
  press(w, "按钮1");
  EXPECT_EQ(rows_of(w.list("超级列表框7"), 7),
            (std::vector<Row>{{"A02", "薯片", "2.5", "2", "袋", "2026-12-12", "以处理"},
                              {"A03", "可乐", "3", "1", "瓶", "2026-12-12", "以处理"},
                              {"A04", "可乐 ", "3", "2", "瓶", "2026-12-12", "以处理"}}));
  EXPECT_EQ(totals(w), "统计:共有3条销售记录.共销售14元");

  // The menu again brings the same window forward.
  ui::Window* first = server().sales_window.get();
  open();
  EXPECT_EQ(server().sales_window.get(), first);
}

TEST_F(SalesWindowTest, ThePeriodComparesDateTextsByteByByte) {
  struct Case {
    const char* from;
    const char* to;
    const char* product;
    std::vector<std::string> machines;
    const char* totals;
  };
  const Case cases[] = {
      {"2026-12-12", "2026-12-12", "可乐", {"A03"}, "统计:共有1条销售记录.共销售3元"},
      {"2026-12-12", "2026-12-12", "可乐 ", {"A04"}, "统计:共有1条销售记录.共销售6元"},
      {"2026-12-11", "2027-12-31", "泡面", {"A05"}, "统计:共有1条销售记录.共销售4元"},
      {"2026-12-13", "2027-01-03", "", {"A05", "A06", "A08"}, "统计:共有3条销售记录.共销售9.5元"},
      // A prefix sorts first: "2026-12" reaches back to every day of the month.
      {"2026-12", "2026-12-12", "", {"A01", "A02", "A03", "A04"}, "统计:共有4条销售记录.共销售17元"},
      // Empty dates select only sales with an empty date.
      {"", "", "", {"A07"}, "统计:共有1条销售记录.共销售0元"},
      {"2026-12-13", "2026-12-11", "", {}, "统计:共有0条销售记录.共销售0元"},
      {"2026-12-12", "2026-12-12", "口香糖", {}, "统计:共有0条销售记录.共销售0元"},
  };
  ui::Window& w = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " " + c.product);
    set_period(w, c.from, c.to, c.product);
    press(w, "按钮1");
    EXPECT_EQ(machines(w), c.machines);
    EXPECT_EQ(totals(w), c.totals);
  }
}

TEST_F(SalesWindowTest, DeletingRemovesEveryMatchingSale) {
  struct Case {
    const char* from;
    const char* to;
    const char* product;
    const char* message;
    std::vector<std::string> left;
  };
  const std::vector<std::string> all = {"A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08"};
  const Case cases[] = {
      // Four neighbouring records: none may be skipped.
      {"2026-12-12", "2026-12-13", "", "2026-12-12到2026-12-13您共删除了4记录",
       {"A01", "A06", "A07", "A08"}},
      {"2026-01-01", "2027-12-31", "可乐", "2026-01-01到2027-12-31您共删除了3记录",
       {"A02", "A04", "A05", "A07", "A08"}},
      {"2026-12-13", "2026-12-11", "", "2026-12-13到2026-12-11您共删除了0记录", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    {
      RecordFile sales = open_record_file("xs.edb"_gbk);
      ASSERT_TRUE(db_zap(sales));
    }
    append_records("xs.edb", {{"A01", "可乐", "3", "1", "瓶", "2026-12-11"},
                              {"A02", "薯片", "2.5", "2", "袋", "2026-12-12"},
                              {"A03", "可乐", "3", "1", "瓶", "2026-12-12"},
                              {"A04", "可乐 ", "3", "2", "瓶", "2026-12-12"},
                              {"A05", "泡面", "4", "1", "桶", "2026-12-13"},
                              {"A06", "可乐", "3", "1", "瓶", "2027-01-02"},
                              {"A07", "泡面", "4", "x", "桶", ""},
                              {"A08", "薯片", "2.5", "1", "袋", "2027-01-03"}});
    ui::Window& w = open();
    set_period(w, "2026-12-12", "2026-12-12", "");
    press(w, "按钮1");  // something listed before the deletion
    ASSERT_GT(w.list("超级列表框7").row_count(), 0);

    set_period(w, c.from, c.to, c.product);
    dialogs->clear();
    press(w, "按钮2");
    ASSERT_EQ(dialogs->boxes().size(), 1u);  // no question first
    EXPECT_EQ(dialogs->last().text, gbk(c.message));
    EXPECT_EQ(dialogs->last().style, 64);
    EXPECT_EQ(dialogs->last().title, "成功!"_gbk);
    EXPECT_EQ(w.list("超级列表框7").row_count(), 0);
    EXPECT_EQ(totals(w), "统计:共有0条销售记录.共销售0元");
    std::vector<std::string> left;
    for (const Row& r : read_records("xs.edb")) left.push_back(r[0]);
    EXPECT_EQ(left, c.left);
  }
}

// Presses that come before the last one's result: the window ends with
// the last press's result, never a mix, and a listing asked for after a
// deletion lists what the deletion left.
TEST_F(SalesWindowTest, PressesBackToBackEndWithTheLastOnesResult) {
  ui::Window& w = open();
  set_period(w, "2026-01-01", "2027-12-31", "");
  drive::click(w.button("按钮1"));
  set_period(w, "2026-12-12", "2026-12-12", "可乐");
  press(w, "按钮1");
  EXPECT_EQ(machines(w), std::vector<std::string>{"A03"});
  EXPECT_EQ(totals(w), "统计:共有1条销售记录.共销售3元");

  set_period(w, "2026-12-12", "2026-12-13", "");
  drive::click(w.button("按钮2"));
  set_period(w, "2026-01-01", "2027-12-31", "");
  press(w, "按钮1");
  EXPECT_EQ(machines(w), (std::vector<std::string>{"A01", "A06", "A08"}));
  EXPECT_EQ(dialogs->last().text, gbk("2026-12-12到2026-12-13您共删除了4记录"));
}

// A year's sales deleted at once: a PC is answered all along. Here the
// deletion's commit waits for another holder of xs.edb; a deletion that
// held the hall's thread would answer nobody until it had given up.
TEST_F(SalesWindowTest, TheHallAnswersWhileAYearOfSalesIsDeleted) {
  {
    RecordFile sales = open_record_file("xs.edb"_gbk);
    RecordBatch batch(sales);
    for (int i = 0; i < 100000; ++i) {
      Text day = gbk("2025-0" + std::to_string(1 + i % 9) + "-15");
      ASSERT_TRUE(db_append(sales, {gbk("PC" + std::to_string(i % 200)), "可乐"_gbk, "3"_gbk, "1"_gbk, "瓶"_gbk, day}));
    }
    ASSERT_TRUE(batch.commit());
  }
  ui::Window& w = open();
  set_period(w, "2025-01-01", "2025-12-31", "");
  WireClient pc;
  ASSERT_TRUE(pc.connect(service_port()));
  size_t boxes = dialogs->boxes().size();
  {
    RecordFile holder = open_record_file("xs.edb"_gbk);
    RecordBatch hold(holder);
    ASSERT_TRUE(hold.began());
    drive::click(w.button("按钮2"));
    int answered = 0;
    for (int i = 0; i < 5; ++i) answered += pc.send(gbk("播放列表").gbk()) && pc.receive(2000).has_value();
    EXPECT_EQ(answered, 5);
    EXPECT_EQ(dialogs->boxes().size(), boxes) << "the deletion ended while the file was held";
  }
  ASSERT_TRUE(wait_for([] { return !sales_records_under_way(); }, 60000));
  EXPECT_EQ(dialogs->last().text, gbk("2025-01-01到2025-12-31您共删除了100000记录"));
  EXPECT_EQ(read_records("xs.edb").size(), 8u);
}

}  // namespace
}  // namespace hall::testing
