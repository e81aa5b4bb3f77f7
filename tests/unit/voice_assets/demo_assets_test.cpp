// The demo content scripts/run installs and the program icons: songs whose
// ID3v1 tags a reader can take apart, and products that load into sp.edb
// without breaking the product window's combos or the catalogue TickList.
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace hall {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(HALL_SOURCE_DIR) / "assets";
const fs::path kDemo = kAssets / "demo";

// An ID3v1 text field: GBK, padded with zero bytes (or blanks).
Text id3_field(const std::string& tag, size_t at, size_t width) {
  std::string f = tag.substr(at, width);
  f = f.substr(0, f.find('\0'));
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return Text::from_gbk(f);
}

TEST(DemoSongs, EachIsAnMp3WithATitleArtistAndAlbumTag) {
  int songs = 0;
  for (const auto& entry : fs::directory_iterator(kDemo / "歌曲")) {
    SCOPED_TRACE(entry.path().filename().string());
    ASSERT_EQ(entry.path().extension(), ".mp3");
    const std::string bytes = testing::read_file(entry.path());
    ASSERT_GT(bytes.size(), 128u + 1000u);
    // MPEG frame sync at the very start: no leading tag for a player to skip.
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]) & 0xE0, 0xE0);
    const std::string tag = bytes.substr(bytes.size() - 128);
    ASSERT_EQ(tag.substr(0, 3), "TAG");
    EXPECT_EQ(id3_field(tag, 3, 30).to_utf8(), entry.path().stem().string());
    EXPECT_FALSE(id3_field(tag, 33, 30).empty());
    EXPECT_EQ(id3_field(tag, 63, 30), "演示歌曲"_gbk);
    ++songs;
  }
  EXPECT_EQ(songs, 3);
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.push_back("");
  return fields;
}

TEST(DemoProducts, EveryProductFitsTheProductWindowAndHasItsPicture) {
  const std::set<std::string> categories = {"饮料", "副食", "香烟", "游戏点卡", "快餐", "其它"};
  const std::set<std::string> units = {"个", "瓶", "袋", "包", "张", "盒", "串", "打", "箱", "份", "桶"};
  std::istringstream in(testing::read_file(kDemo / "products.txt"));
  std::set<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    const auto f = split_tabs(line);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_FALSE(f[0].empty());
    EXPECT_TRUE(names.insert(f[0]).second) << "a second record of a name is never found";
    EXPECT_TRUE(categories.count(f[1]));
    EXPECT_FALSE(f[2].empty());
    EXPECT_TRUE(units.count(f[3]));
    if (!f[4].empty()) {
      EXPECT_TRUE(fs::is_regular_file(kDemo / "pic" / f[4]));
    }
    for (const auto& field : f) {
      EXPECT_EQ(field.find("√"), std::string::npos) << "would split the catalogue TickList";
      EXPECT_EQ(Text::from_utf8(field).to_utf8(), field) << "no GBK form";
    }
  }
  EXPECT_GE(names.size(), 3u);
}

TEST(ProgramIcons, OnePngPerProgram) {
  for (const char* program : {"hallserver", "songdesk", "shopmenu", "callbell", "clientsetup"}) {
    SCOPED_TRACE(program);
    const std::string bytes = testing::read_file(kAssets / "icons" / (std::string(program) + ".png"));
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
}

}  // namespace
}  // namespace hall
