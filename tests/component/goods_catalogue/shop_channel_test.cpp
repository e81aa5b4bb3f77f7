// The shop channel: every reply compressed whole, the list and pictures
// served in rest hours too, orders split into lines and announced.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/text/text_ops.h"
#include "platform/ui/image.h"
#include "server/goods/goods_service.h"
#include "server/core/record_files.h"
#include "server/goods/order_lines.h"
#include "server/goods/order_list.h"
#include "server/goods/product_records.h"
#include "shared/tick_list.h"
#include "tests/component/goods_catalogue/goods_fixture.h"

namespace hall::testing {
namespace {

using Row = std::vector<std::string>;

class ShopChannel : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    add_products({{"可乐", "饮料", "3", "瓶", "cola.jpg"},
                  {"薯片", "副食", "5", "袋", ""},
                  {"泡面", "快餐", "4.5", "桶", "gone.jpg"},
                  {"可乐", "其它", "9", "箱", "other.jpg"},
                  {"假图", "其它", "1", "个", "notapicture.jpg"}});
    cola_ = put_picture("cola.jpg");
    put_picture("other.jpg", "chips.jpg");  // the second 可乐 is never reached
    file_write_all(folder() + "\\pic\\notapicture.jpg"_gbk, "plain text"_gbk.gbk());
    start();
  }
  std::string heard() { return audio->timeline().text(); }
  // The order list, every column, in UTF-8.
  std::vector<Row> order_rows() {
    ui::ListView& l = win().list("超级列表框7");
    std::vector<Row> out;
    for (int r = 0; r < l.row_count(); ++r) {
      Row row;
      for (int col = kOrderMachine; col <= kOrderState; ++col) row.push_back(l.cell(r, col).to_utf8());
      out.push_back(row);
    }
    return out;
  }
  Text cola_;
};

TEST_F(ShopChannel, CatalogueTextListsEveryRecordAsNamePriceUnitCategory) {
  EXPECT_EQ(catalogue(),
            "√可乐√3√瓶√饮料√薯片√5√袋√副食√泡面√4.5√桶√快餐√可乐√9√箱√其它√假图√1√个√其它");
}

TEST_F(ShopChannel, ListRequestIsAnsweredWithTheCurrentCatalogue) {
  auto c = shop_client();
  std::string list = "列表" + catalogue();
  EXPECT_EQ(ask(*c, "商品列表"), list);
  // Only the first 8 bytes are compared.
  EXPECT_EQ(ask(*c, "商品列表and more"), list);
  // The reply follows the box, which every change rebuilds.
  win().edit("编辑框18").set_text("√新√1√个√饮料"_gbk);
  EXPECT_EQ(ask(*c, "商品列表"), "列表√新√1√个√饮料");
}

TEST_F(ShopChannel, PictureOfTheFirstRecordOfTheNameIsSentAsJpeg) {
  auto c = shop_client();
  auto reply = ask_raw(*c, "图片可乐"_gbk.gbk());
  ASSERT_TRUE(reply);
  Bytes jpeg = ui::image_to_jpeg(file_read_all(cola_));
  ASSERT_FALSE(jpeg.empty());
  EXPECT_EQ(*reply, "图片"_gbk.gbk() + jpeg);
  EXPECT_EQ(reply->substr(4, 2), std::string("\xFF\xD8"));
}

struct PictureCase {
  const char* request;
  const char* reply;
};

TEST_F(ShopChannel, PictureRequestsWithoutAPicture) {
  auto c = shop_client();
  const PictureCase cases[] = {
      {"图片薯片", "无找"},       // no 图片: the pic folder itself is no picture
      {"图片泡面", "无找"},       // file missing
      {"图片假图", "无找"},       // a file that is no picture: never a stale one
      {"图片雪碧", kNoAnswer},    // no such product
      {"图片", kNoAnswer},        // no name
      {"图片可乐 ", kNoAnswer},   // names match byte for byte
  };
  for (const PictureCase& p : cases) {
    SCOPED_TRACE(p.request);
    EXPECT_EQ(ask(*c, p.request, p.reply == kNoAnswer ? 300 : 2000), p.reply);
  }
}

// Pictures are converted once per content, never served stale: a picture
// file written over, a record changed or a first record deleted in between
// is what the requests a second later get (sp.edb and pic\ are looked at
// once a second at most).
TEST_F(ShopChannel, APictureChangedInBetweenIsTheOneSent) {
  auto c = shop_client();
  auto jpeg_of = [](const Text& path) { return "图片"_gbk.gbk() + ui::image_to_jpeg(file_read_all(path)); };
  ASSERT_EQ(ask_raw(*c, "图片可乐"_gbk.gbk()), jpeg_of(cola_));
  ASSERT_EQ(ask_raw(*c, "图片可乐"_gbk.gbk()), jpeg_of(cola_));

  Text other = folder() + "\\pic\\other.jpg"_gbk;
  ASSERT_TRUE(file_write_all(cola_, file_read_all(other)));
  clock->advance(kShopFilesLookAgainMs);
  EXPECT_EQ(ask_raw(*c, "图片可乐"_gbk.gbk()), jpeg_of(other));

  put_picture("cola.jpg");
  {
    RecordFile f = open_record_file("sp.edb"_gbk);
    ASSERT_TRUE(seek_product(f, "可乐"_gbk));
    ASSERT_TRUE(db_update(f, {"可乐"_gbk, "饮料"_gbk, "3"_gbk, "瓶"_gbk, "假图"_gbk}));
  }
  clock->advance(kShopFilesLookAgainMs);
  EXPECT_EQ(ask(*c, "图片可乐"), "无找");

  ASSERT_TRUE(delete_first_record("sp.edb"_gbk, "名称"_gbk, "可乐"_gbk));
  clock->advance(kShopFilesLookAgainMs);
  EXPECT_EQ(ask_raw(*c, "图片可乐"_gbk.gbk()), jpeg_of(other));  // the second 可乐 now comes first
}

// sp.edb, pic\ and each picture are looked at once a second at most: a
// change made just after a request is not seen by the requests of that
// same second, and is seen by the first one after it.
TEST_F(ShopChannel, ShopFilesAreLookedAtOnceASecond) {
  auto c = shop_client();
  const Bytes cola_jpeg = "图片"_gbk.gbk() + ui::image_to_jpeg(file_read_all(cola_));
  const Bytes other_jpeg = "图片"_gbk.gbk() + ui::image_to_jpeg(file_read_all(folder() + "\\pic\\other.jpg"_gbk));
  ASSERT_NE(cola_jpeg, other_jpeg);
  struct Case {
    const char* what;
    const char* request;
    std::function<void()> change;
    Bytes before, after;
  };
  const Case cases[] = {
      {"a picture written over", "图片可乐", [&] { file_write_all(cola_, file_read_all(folder() + "\\pic\\other.jpg"_gbk)); },
       cola_jpeg, other_jpeg},
      {"a record of sp.edb changed", "图片可乐",
       [&] {
         RecordFile f = open_record_file("sp.edb"_gbk);
         ASSERT_TRUE(seek_product(f, "可乐"_gbk));
         ASSERT_TRUE(db_update(f, {"可乐"_gbk, "饮料"_gbk, "3"_gbk, "瓶"_gbk, "gone.jpg"_gbk}));
       },
       other_jpeg, "无找"_gbk.gbk()},
      {"a picture put into pic\\, its name in other letters", "图片泡面", [&] { put_picture("GONE.JPG"); }, "无找"_gbk.gbk(), cola_jpeg},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clock->advance(kShopFilesLookAgainMs);
    ASSERT_EQ(ask_raw(*c, Text::from_utf8(k.request).gbk()), k.before);
    k.change();
    clock->advance(kShopFilesLookAgainMs - 1);
    EXPECT_EQ(ask_raw(*c, Text::from_utf8(k.request).gbk()), k.before) << "looked at again within the second";
    clock->advance(1);
    EXPECT_EQ(ask_raw(*c, Text::from_utf8(k.request).gbk()), k.after);
  }
}

// A picture sent again from memory is one whose file has not changed since
// a while before it was converted: written over in place, at the same
// size, it is sent anew; so is a record that names another file.
TEST_F(ShopChannel, APictureKeptAWhileIsSentAnewOnceChanged) {
  auto c = shop_client();
  auto jpeg_of = [](const Bytes& picture) { return "图片"_gbk.gbk() + ui::image_to_jpeg(picture); };
  Bytes cola = file_read_all(cola_);
  Bytes other = file_read_all(folder() + "\\pic\\other.jpg"_gbk);
  // Bytes after the end of a JPEG are ignored: two pictures of one size.
  size_t size = std::max(cola.size(), other.size());
  cola.resize(size, '\0');
  other.resize(size, '\0');
  std::ofstream(native_path(cola_), std::ios::binary | std::ios::trunc) << cola;
  settle(2100);  // older than the file system's clock can tell apart
  ASSERT_EQ(ask_raw(*c, "图片可乐"_gbk.gbk()), jpeg_of(cola));
  ASSERT_EQ(ask_raw(*c, "图片可乐"_gbk.gbk()), jpeg_of(cola));

  std::ofstream(native_path(cola_), std::ios::binary | std::ios::trunc) << other;
  clock->advance(kShopFilesLookAgainMs);
  EXPECT_EQ(ask_raw(*c, "图片可乐"_gbk.gbk()), jpeg_of(other));
  EXPECT_EQ(ask_raw(*c, "图片可乐"_gbk.gbk()), jpeg_of(other));

  {
    RecordFile f = open_record_file("sp.edb"_gbk);
    ASSERT_TRUE(seek_product(f, "可乐"_gbk));
    ASSERT_TRUE(db_update(f, {"可乐"_gbk, "饮料"_gbk, "3"_gbk, "瓶"_gbk, "notapicture.jpg"_gbk}));
  }
  clock->advance(kShopFilesLookAgainMs);
  EXPECT_EQ(ask(*c, "图片可乐"), "无找");
}

// A large order reads sp.edb through one open: no key derivation per line,
// and each line takes the first record of its name.
TEST_F(ShopChannel, ALargeOrderOpensTheCatalogueOnce) {
  std::string order = "购买";
  for (int i = 0; i < 400; ++i) order += i % 2 ? "√A07√雪碧√1" : "√A07√可乐√2";
  uint64_t keyed = db_keyed_opens();
  auto c = shop_client();
  ask(*c, order.c_str(), 300);
  ui::ListView& rows = win().list("超级列表框7");
  // One line per product of the catalogue (5 records) is taken.
  for (int i = 0; i < 100 && rows.row_count() < 5; ++i) settle(50);
  ASSERT_EQ(rows.row_count(), 5);
  EXPECT_LE(db_keyed_opens() - keyed, 1u);
  EXPECT_EQ(rows.cell(0, 1), "可乐"_gbk);
  EXPECT_EQ(rows.cell(0, 2), "3"_gbk);  // the first 可乐, not the second (9)
  EXPECT_EQ(rows.cell(0, 6), "未处理"_gbk);
  EXPECT_EQ(rows.cell(1, 1), "雪碧"_gbk);
  EXPECT_EQ(rows.cell(1, 2), Text());  // not in the catalogue: machine and name only
  EXPECT_EQ(rows.cell(4, 0), "A07"_gbk);
}

// Each line is a row of its own machine, product and quantity, with the
// price and unit of the product's first record; a product sp.edb does not
// hold leaves its row at machine and name and spoils no other line.
TEST_F(ShopChannel, OrderLinesBecomeRowsAndTheOrderIsAnnouncedWithoutReply) {
  auto c = shop_client();
  EXPECT_EQ(ask(*c, "购买√A07√雪碧√1√B12√可乐√2√A07√泡面√10", 300), kNoAnswer);
  EXPECT_EQ(server().g.purchase_machine_name, "A07"_gbk);
  EXPECT_EQ(win().edit("编辑框19").text(), "A07√雪碧√1√B12√可乐√2√A07√泡面√10"_gbk);
  EXPECT_EQ(order_rows(), (std::vector<Row>{
                              {"A07", "雪碧", "", "", "", "", ""},
                              {"B12", "可乐", "3", "2", "瓶", "2026-12-12 12:00:00", "未处理"},
                              {"A07", "泡面", "4.5", "10", "桶", "2026-12-12 12:00:00", "未处理"},
                          }));
  EXPECT_NE(heard().find("clip"), std::string::npos) << heard();
}

// Names whose bytes hold "√" (A1 CC) across two characters (小太阳, 选题,
// 病态) or end in 5C (真誠): every element of the order is read whole.
TEST_F(ShopChannel, OrderOfHardNamesIsSplitOnlyAtWholeTicks) {
  auto c = shop_client();
  EXPECT_EQ(ask(*c, "购买√小太阳√选题√2√病态√真誠√1", 300), kNoAnswer);
  EXPECT_EQ(server().g.purchase_machine_name, "小太阳"_gbk);
  ui::ListView& orders = win().list("超级列表框7");
  ASSERT_EQ(orders.row_count(), 2);
  EXPECT_EQ(orders.cell(0, kOrderMachine), "小太阳"_gbk);
  EXPECT_EQ(orders.cell(0, kOrderProduct), "选题"_gbk);
  EXPECT_EQ(orders.cell(1, kOrderMachine), "病态"_gbk);
  EXPECT_EQ(orders.cell(1, kOrderProduct), "真誠"_gbk);
}

TEST_F(ShopChannel, OrderOfTwoElementsIsStillAnnounced) {
  auto c = shop_client();
  EXPECT_EQ(ask(*c, "购买√B12√可乐", 300), kNoAnswer);
  EXPECT_EQ(server().g.purchase_machine_name, "B12"_gbk);
  EXPECT_EQ(order_rows(), std::vector<Row>{});
  EXPECT_NE(heard().find("clip"), std::string::npos) << heard();
}

TEST_F(ShopChannel, EmptyOrderIsIgnored) {
  server().g.purchase_machine_name = "A01"_gbk;
  auto c = shop_client();
  EXPECT_EQ(ask(*c, "购买", 300), kNoAnswer);
  EXPECT_EQ(ask(*c, "购买√", 300), kNoAnswer);
  // Answered once the orders before it have been handled.
  EXPECT_EQ(ask(*c, "商品列表").substr(0, 6), "列表");
  EXPECT_EQ(server().g.purchase_machine_name, "A01"_gbk);
  EXPECT_EQ(order_rows(), std::vector<Row>{});
  EXPECT_EQ(heard(), "");
}

// A shopmenu order holds one line per product of the catalogue (5 records
// here) at most, and one PC has 200 rows in the list at most; each kind of
// refusal is written once a minute, and another PC's order is taken whole.
TEST_F(ShopChannel, OnePcCannotGrowTheOrderListWithoutBound) {
  std::string eight = "购买";
  for (int i = 0; i < 8; ++i) eight += "√A07√可乐√1";
  std::string five = "购买";
  for (int i = 0; i < 5; ++i) five += "√A07√薯片√1";
  auto burst = shop_client("127.0.0.2");
  ui::ListView& orders = win().list("超级列表框7");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(burst->send(Text::from_utf8(eight).gbk()));
  ASSERT_TRUE(wait_for([&] { return orders.row_count() == 5; }));
  std::string said = ::testing::internal::GetCapturedStderr();
  const std::string line = "hallserver: 订单行过多: 127.0.0.2 的订单有 8 行, 收下 5 行\n";
  ASSERT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find("订单行过多", said.find(line) + line.size()), std::string::npos) << said;
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(burst->send(Text::from_utf8(five).gbk()));
  auto other = shop_client("127.0.0.3");
  ASSERT_TRUE(other->send(Text::from_utf8("购买√B12√泡面√1√B12√可乐√2").gbk()));
  ASSERT_TRUE(wait_for([&] { return orders.row_count() == 202; }, 20000)) << orders.row_count();
  // Answered once the last of its orders (refused: the list is full) is handled.
  EXPECT_EQ(ask(*burst, "商品列表").substr(0, 6), "列表");
  EXPECT_EQ(orders.row_count(), 202);
  int b12 = 0;
  for (int row = 0; row < orders.row_count(); ++row) b12 += orders.cell(row, kOrderMachine) == "B12"_gbk;
  EXPECT_EQ(b12, 2);  // taken in its turn, whole
  // Rows the staff have dealt with make room again.
  for (int row = orders.row_count() - 1, deleted = 0; deleted < 50; --row)
    if (orders.cell(row, kOrderMachine) == "A07"_gbk) orders.delete_row(row), ++deleted;
  ASSERT_TRUE(burst->send(Text::from_utf8(five).gbk()));
  ASSERT_TRUE(wait_for([&] { return orders.row_count() == 157; }));
}

// A line whose machine name, product name or quantity is longer than any
// machine, product or number has is not taken (a cut name would be another
// name); the order's other lines are.
TEST_F(ShopChannel, LinesWithOverlongNamesAreNotTaken) {
  const std::string huge(20 * 1024, 'x');  // three of them fill a 64 KiB message
  const std::string machine_ok(64, 'm'), product_ok(255, 'p');
  auto pc = shop_client("127.0.0.2");
  ui::ListView& orders = win().list("超级列表框7");
  ::testing::internal::CaptureStderr();
  std::string order = "购买√" + huge + "√可乐√1√A01√" + huge + "√1√A01√可乐√" + huge + "√" +
                      std::string(65, 'm') + "√可乐√1√" + machine_ok + "√可乐√2√A01√" + product_ok + "√3";
  ASSERT_TRUE(pc->send(Text::from_utf8(order).gbk()));
  EXPECT_EQ(ask(*pc, "商品列表").substr(0, 6), "列表");
  std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(orders.row_count(), 2);
  EXPECT_EQ(orders.cell(0, kOrderMachine).to_utf8(), machine_ok);
  EXPECT_EQ(orders.cell(1, kOrderProduct).to_utf8(), product_ok);
  EXPECT_NE(said.find("hallserver: 订单行过长: 127.0.0.2 的订单有 6 行, 收下 2 行\n"), std::string::npos) << said;
}

// A machine name counts against its address's four while it has rows in
// the order list: a renamed PC, or another PC given the same address, orders
// again once staff have dealt with the old name's rows. An order of which
// nothing was taken is refused in silence: the staff have nothing to bring.
TEST_F(ShopChannel, AnAddressOrdersUnderANewNameOnceAnOldNameHasNoRowsLeft) {
  auto pc = shop_client("127.0.0.2");
  ui::ListView& orders = win().list("超级列表框7");
  auto order_as = [&](const char* name) {
    audio->timeline().restart();
    ask(*pc, (std::string("购买√") + name + "√可乐√1").c_str(), 300);
    finish_announcements();
    return heard();
  };
  for (const char* name : {"A01", "A02", "A03", "A04"})
    EXPECT_NE(order_as(name).find("clip 购买商品"), std::string::npos) << name;
  ASSERT_EQ(orders.row_count(), 4);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(order_as("A05"), "");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "hallserver: 订单机名过多: 127.0.0.2 的订单有 1 行, 收下 0 行\n"),
            std::string::npos);
  EXPECT_EQ(orders.row_count(), 4);
  // Staff deal with A02 to A04; A01 is still waiting to be brought.
  for (int row = orders.row_count() - 1; row >= 1; --row) orders.delete_row(row);
  for (const char* name : {"A05", "A06", "A07"})
    EXPECT_NE(order_as(name).find("clip 购买商品"), std::string::npos) << name;
  EXPECT_EQ(order_as("A08"), "") << "A01 still counts, with A05 to A07";
  ASSERT_EQ(orders.row_count(), 4);
  EXPECT_EQ(orders.cell(0, kOrderMachine), "A01"_gbk);
  EXPECT_EQ(orders.cell(3, kOrderMachine), "A07"_gbk);
}

// One PC's flood of orders that are all refused (a machine name longer
// than any host name) leaves one line on stderr a minute, saying why.
TEST_F(ShopChannel, AFloodOfRefusedOrdersWritesOneLineAMinute) {
  auto pc = shop_client("127.0.0.2");
  const std::string bad = "购买√" + std::string(65, 'm') + "√可乐√1";
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(pc->send(Text::from_utf8(bad).gbk()));
  EXPECT_EQ(ask(*pc, "商品列表").substr(0, 6), "列表");  // all of them handled
  clock->advance(60 * 1000);
  ASSERT_TRUE(pc->send(Text::from_utf8(bad).gbk()));
  EXPECT_EQ(ask(*pc, "商品列表").substr(0, 6), "列表");
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string line = "hallserver: 订单行过长: 127.0.0.2 的订单有 1 行, 收下 0 行\n";
  const size_t first = said.find(line);
  ASSERT_NE(first, std::string::npos) << said;
  EXPECT_NE(said.find(line, first + 1), std::string::npos) << "a minute on, said again: " << said;
  int lines = 0;
  for (char c : said) lines += c == '\n';
  EXPECT_EQ(lines, 2) << said;
  EXPECT_EQ(win().list("超级列表框7").row_count(), 0);
}

TEST_F(ShopChannel, RestHourAnswersEverythingButListAndPictures) {
  server().g.rest_hour_flag = 1;
  server().g.purchase_machine_name = "A01"_gbk;
  auto c = shop_client();
  EXPECT_EQ(ask(*c, "商品列表"), "列表" + catalogue());
  EXPECT_EQ(ask(*c, "图片薯片"), "无找");
  EXPECT_EQ(ask(*c, "图片雪碧", 300), kNoAnswer);
  for (const char* m : {"购买√A07√可乐√2", "你好", "商品", "x", ""}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(ask(*c, m), "休息");
  }
  EXPECT_EQ(server().g.purchase_machine_name, "A01"_gbk);
  EXPECT_EQ(order_rows(), std::vector<Row>{});
  EXPECT_EQ(heard(), "");
}

TEST_F(ShopChannel, UnrecognisedMessagesGetNoAnswerOutsideRestHours) {
  auto c = shop_client();
  for (const char* m : {"你好", "商品", "购", "x", "", "列表", "休息"}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(ask(*c, m, 300), kNoAnswer);
  }
  EXPECT_EQ(ask(*c, "商品列表").substr(0, 6), "列表");  // handled after them
  EXPECT_EQ(heard(), "");
}

TEST_F(ShopChannel, EmptyCatalogueIsTheTagAlone) {
  RecordFile f = open_record_file("sp.edb"_gbk);
  ASSERT_TRUE(db_zap(f));
  f.close();
  rebuild_product_catalogue_text(server());
  EXPECT_EQ(catalogue(), "");
  auto c = shop_client();
  EXPECT_EQ(ask(*c, "商品列表"), "列表");
}

TEST_F(ShopChannel, ReplyGoesOnlyToTheSender) {
  auto a = shop_client();
  auto b = shop_client();
  EXPECT_EQ(ask(*a, "商品列表").substr(0, 6), "列表");
  EXPECT_FALSE(b->receive(300));
}

struct LinesCase {
  const char* payload;  // after "购买√"
  std::vector<std::string> lines;  // "machine product quantity"
};

TEST(OrderLines, FullTriplesAreTheLinesLeftoversAreIgnored) {
  const LinesCase cases[] = {
      {"A1√可乐√2", {"A1 可乐 2"}},
      {"A1√可乐√2√A1√薯片√10√A1", {"A1 可乐 2", "A1 薯片 10"}},
      {"A1√可乐√2√A1√薯片√10√A1√x", {"A1 可乐 2", "A1 薯片 10"}},
      {"A1√可乐", {}},
      {"A1√雪碧√1√B2√可乐√3", {"A1 雪碧 1", "B2 可乐 3"}},  // each line its own machine
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.payload);
    std::vector<std::string> got;
    for (const OrderLine& l : order_lines(text_split(Text::from_utf8(c.payload), tick_separator())))
      got.push_back(l.machine.to_utf8() + " " + l.product.to_utf8() + " " + l.quantity.to_utf8());
    EXPECT_EQ(got, c.lines);
  }
}

}  // namespace
}  // namespace hall::testing
