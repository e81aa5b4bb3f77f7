// The sales records window: listing the sales of a period (optionally of
// one product) with their totals, and deleting them.
#include <gtest/gtest.h>

#include "platform/ui/dialogs.h"
#include "tests/component/goods_orders/goods_fixture.h"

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
};

TEST_F(SalesWindowTest, OpensOnTodayAndListsTodaysSalesInFileOrder) {
  ui::Window& w = open();
  EXPECT_EQ(w.caption(), "商品销售记录管理"_gbk);
  EXPECT_EQ(w.edit("编辑框1").text(), "2026-12-12"_gbk);
  EXPECT_EQ(w.edit("编辑框2").text(), "2026-12-12"_gbk);
  EXPECT_EQ(totals(w), "统计:共有0条销售记录.共销售0元");
  drive::click(w.button("按钮1"));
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
    drive::click(w.button("按钮1"));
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
    drive::click(w.button("按钮1"));  // something listed before the deletion
    ASSERT_GT(w.list("超级列表框7").row_count(), 0);

    set_period(w, c.from, c.to, c.product);
    dialogs->clear();
    drive::click(w.button("按钮2"));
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

}  // namespace
}  // namespace hall::testing
