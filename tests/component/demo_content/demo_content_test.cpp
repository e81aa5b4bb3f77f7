/*
 * Checks add_demo_content, which copies the demo songs and pictures under assets/demo into a
 * program folder and appends the products of products.txt to edb/sp.edb. It also checks
 * parse_demo_products, which reads that list. Each fixture test gets a fresh program folder inside
 * a temporary directory, and products_in reads sp.edb back with the shipped password so its rows
 * can be compared field by field. The cases are a repeat run that adds nothing, a café's own
 * catalogue and files left alone, a folder with another dbpass that fails untouched, and the
 * parser's handling of comments, blank, short, nameless and over-long lines.
 */
#include "tools/demo_content/demo_content.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/record_file.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_content/demo_products.h"

namespace hall {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The products of sp.edb, each as its five fields, in file order.
std::vector<std::vector<Text>> products_in(const fs::path& folder) {
  // Opened with the shipped password. If it fails to open, the EXPECT reports it and the loop
  // below is still walked.
  RecordFile f = db_open((folder / "edb" / "sp.edb").string(), testing::shipped_db_password());
  EXPECT_TRUE(f.is_open());
  std::vector<std::vector<Text>> out;
  for (db_first(f); !db_at_end(f); db_skip(f)) {
    std::vector<Text> row;
    for (const char* field : {"名称", "类别", "单价", "单位", "图片"})
      row.push_back(db_read_field(f, Text::from_utf8(field)));
    out.push_back(row);
  }
  return out;
}

std::vector<Text> gbk_row(std::initializer_list<const char*> utf8) {
  std::vector<Text> row;
  for (const char* s : utf8) row.push_back(Text::from_utf8(s));
  return row;
}

class DemoContent : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_.path() / "hall";
    testing::make_program_folder(folder_);
  }
  TempDir dir_;
  fs::path folder_;
};

TEST_F(DemoContent, RunTwiceAddsEverythingOnceInFileOrder) {
  const fs::path demo = testing::source_root() / "assets" / "demo";
  DemoContentReport first = add_demo_content(testing::source_root(), folder_);
  ASSERT_TRUE(first.ok()) << first.errors.front();
  DemoContentReport second = add_demo_content(testing::source_root(), folder_);
  ASSERT_TRUE(second.ok()) << second.errors.front();
  // A second run against the same folder must find everything already present, so all three counts
  // sum to 0.
  EXPECT_EQ(second.songs_added + second.pictures_added + second.products_added, 0);

  // Every demo song and picture, byte for byte.
  int songs = 0, pictures = 0;
  // Counts the demo files while comparing bytes, so the first run's counts can be checked against
  // what the folder really holds.
  for (const auto& e : fs::directory_iterator(demo / "歌曲")) {
    EXPECT_EQ(read_file(folder_ / "歌曲" / e.path().filename()), read_file(e.path()));
    ++songs;
  }
  for (const auto& e : fs::directory_iterator(demo / "pic")) {
    EXPECT_EQ(read_file(folder_ / "pic" / e.path().filename()), read_file(e.path()));
    ++pictures;
  }
  EXPECT_EQ(first.songs_added, songs);
  EXPECT_EQ(first.pictures_added, pictures);

  // The products once, as the list gives them.
  DemoProductList expected = parse_demo_products(read_file(demo / "products.txt"));
  ASSERT_FALSE(expected.products.empty());
  EXPECT_EQ(first.products_added, static_cast<int>(expected.products.size()));
  EXPECT_EQ(products_in(folder_), expected.products);
  // Pins the first product line, so a change to products.txt or its parsing shows up here.
  EXPECT_EQ(expected.products.front(), gbk_row({"可乐", "饮料", "3", "瓶", "cola.jpg"}));
}

// The folder already holds one product. After the run, no demo product is added and the catalogue
// stays exactly that one row.
TEST_F(DemoContent, KeepsACafesOwnCatalogueAndFiles) {
  {
    RecordFile f = db_open((folder_ / "edb" / "sp.edb").string(), testing::shipped_db_password());
    ASSERT_TRUE(db_append(f, gbk_row({"红茶", "饮料", "4", "瓶", ""})));
  }
  // The café's own song of the same name, in another case: kept, not doubled.
  write_file(folder_ / "歌曲" / "小星星.MP3", "own song");

  DemoContentReport report = add_demo_content(testing::source_root(), folder_);
  ASSERT_TRUE(report.ok()) << report.errors.front();
  EXPECT_EQ(report.products_added, 0);
  EXPECT_EQ(products_in(folder_),
            std::vector<std::vector<Text>>{gbk_row({"红茶", "饮料", "4", "瓶", ""})});
  EXPECT_EQ(read_file(folder_ / "歌曲" / "小星星.MP3"), "own song");
  // No lower-case copy appears beside the café's file, so the song name is matched without regard
  // to case.
  EXPECT_FALSE(fs::exists(folder_ / "歌曲" / "小星星.mp3"));
}

TEST_F(DemoContent, AFolderWithAnotherPasswordIsAnErrorAndUnchanged) {
  // The folder's config.ini names a dbpass other than the shipped one. The run must fail, and
  // reading sp.edb with the shipped password finds no products.
  write_file(folder_ / "config.ini", "[config]\r\ndbpass=abcdef\r\n");
  DemoContentReport report = add_demo_content(testing::source_root(), folder_);
  EXPECT_FALSE(report.ok());
  EXPECT_TRUE(products_in(folder_).empty());
}

// The comment and blank lines are skipped, and CRLF is trimmed. "点卡\t卡\t30" is padded with an
// empty unit and picture. The nameless line and the six-field line are the 2 problems. The last
// line is kept without a newline.
TEST(DemoProducts, ParsesCommentsShortLinesAndLineEndings) {
  DemoProductList list = parse_demo_products(
      "# comment\r\n"
      "可乐\t饮料\t3\t瓶\tcola.jpg\r\n"
      "\n"
      "矿泉水\t饮料\t2\t瓶\t\n"
      "点卡\t卡\t30\n"
      "\t没有名称\t1\t个\t\n"
      "多\t余\t1\t个\tx.jpg\textra\n"
      "泡面\t快餐\t4.5\t桶\tnoodles.jpg");
  EXPECT_EQ(list.products,
            (std::vector<DemoProduct>{gbk_row({"可乐", "饮料", "3", "瓶", "cola.jpg"}),
                                      gbk_row({"矿泉水", "饮料", "2", "瓶", ""}),
                                      gbk_row({"点卡", "卡", "30", "", ""}),
                                      gbk_row({"泡面", "快餐", "4.5", "桶", "noodles.jpg"})}));
  EXPECT_EQ(list.problems.size(), 2u);
}

}  // namespace
}  // namespace hall
