// Skins, JPEG conversion in memory and web addresses.
#include <QApplication>
#include <QImage>
#include <filesystem>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/skin.h"
#include "platform/ui/url.h"
#include "tests/component/ui/ui_fixture.h"
#include "tests/support/temp_dir.h"

namespace hall::ui::testing {
namespace {

namespace fs = std::filesystem;
const fs::path kSkinDir = fs::path(__FILE__).parent_path() / "../../../assets/skin";

Text sys(const fs::path& p) { return Text::from_utf8(p.string()); }

TEST_F(UiTest, EachShippedSkinAttachesAndReplacesThePrevious) {
  for (const char* name : {"skoh", "skinh", "elegance", "ouframe"}) {
    fs::path f = kSkinDir / (std::string(name) + ".she");
    ASSERT_TRUE(fs::exists(f)) << f;
    EXPECT_TRUE(skin_attach(sys(f))) << name;
    EXPECT_NE(current_skin_sheet().find(name), std::string::npos) << name;
  }
}

// Every list of the programs takes the skin's own list colours: the dark
// skin's rows are light text on dark, not light text on white.
TEST_F(UiTest, ListsTakeEachSkinsListBackground) {
  auto w = open(one(ControlSpec{Kind::ListView, "超级列表框1", 10, 10, 300, 200}
                        .with_columns({{"名称"_gbk, 200}})));
  ListView& list = w->list("超级列表框1");
  list.append_row("可乐"_gbk);
  const std::pair<const char*, QRgb> skins[] = {{"skoh", 0xffffff}, {"skinh", 0xffffff},
                                                {"elegance", 0xfffef8}, {"ouframe", 0x181a1e}};
  for (auto [name, background] : skins) {
    ASSERT_TRUE(skin_attach(sys(kSkinDir / (std::string(name) + ".she")))) << name;
    drive::settle();
    QImage shot = list.qt_widget()->grab().toImage();
    // Below the rows, where nothing but the background is drawn.
    QRgb seen = shot.pixel(shot.width() / 2, shot.height() - 10) & 0xffffff;
    EXPECT_EQ(seen, background) << name << std::hex << " seen " << seen;
  }
}

TEST_F(UiTest, MissingEmptyOrBadSkinChangesNothing) {
  ASSERT_TRUE(skin_attach(sys(kSkinDir / "skinh.she"), Text()));
  std::string before = current_skin_sheet();
  hall::testing::TempDir dir;
  hall::testing::write_file(dir.path() / "empty.she", "");
  hall::testing::write_file(dir.path() / "bad.she", "QPushButton { color: red; ");
  hall::testing::write_file(dir.path() / "binary.she", std::string("\xff\xfe\x00\x01", 4));
  for (const char* f : {"missing.she", "empty.she", "bad.she", "binary.she"}) {
    EXPECT_FALSE(skin_attach(sys(dir.path() / f))) << f;
    EXPECT_EQ(current_skin_sheet(), before) << f;
  }
}

TEST_F(UiTest, SkinPathMayUseBackslashesAndChineseFolders) {
  hall::testing::TempDir dir;
  hall::testing::write_file(dir.path() / "皮肤" / "skin" / "x.she", "QWidget { color: #123456; }");
  std::string p = (dir.path() / "皮肤").string() + "\\skin\\x.she";
  EXPECT_TRUE(skin_attach(Text::from_utf8(p)));
  EXPECT_NE(current_skin_sheet().find("#123456"), std::string::npos);
}

TEST_F(UiTest, ImageToJpegInMemory) {
  Bytes png = demo::sample_picture(300, 200, "商品", 0x33aa55);
  Bytes jpeg = image_to_jpeg(png, 20);
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg.substr(0, 2), std::string("\xFF\xD8"));
  QImage back = QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()), "JPEG");
  EXPECT_EQ(back.size(), QSize(300, 200));
  Bytes small = image_to_jpeg(png, 80, 140, 160);  // fits the shop canvas
  QImage s = QImage::fromData(reinterpret_cast<const uchar*>(small.data()), int(small.size()));
  EXPECT_EQ(s.size(), QSize(140, 93));
  // The pixels of a transparent corner come out white, not black.
  EXPECT_GT(qGray(back.pixel(0, 0)), 200);
  EXPECT_TRUE(image_to_jpeg("not a picture").empty());
  EXPECT_TRUE(image_to_jpeg(Bytes()).empty());
}

TEST(OpenUrl, QueryBytesArePercentEncodedAsGbk) {
  Text url = "http://mp3.baidu.com/m?f=ms&tn=baidump3&ct=134217728&lf=&rn=&word="_gbk + "七里香"_gbk +
             "&lm=-1"_gbk;
  // 七里香 in GBK is C6 DF C0 EF CF E3.
  EXPECT_EQ(encode_url(url),
            "http://mp3.baidu.com/m?f=ms&tn=baidump3&ct=134217728&lf=&rn=&word=%C6%DF%C0%EF%CF%E3&lm=-1");
  EXPECT_EQ(encode_url("http://h/a b"_gbk), "http://h/a%20b");
  // Every byte of a character is escaped: 誡 is D5 5D ("]"), 謀 D6 5C ("\\"),
  // and D2 61 a character whose trail byte looks like "a".
  EXPECT_EQ(encode_url("http://h/?w="_gbk + "誡謀"_gbk +
                       Text::from_gbk("\xD2\x61"
                                      "a")),
            "http://h/?w=%D5%5D%D6%5C%D2%61a");
  std::string opened;
  set_url_opener([&](const std::string& u) { opened = u; return true; });
  EXPECT_TRUE(open_url("http://h/?word="_gbk + "歌"_gbk));
  set_url_opener({});
  EXPECT_EQ(opened, "http://h/?word=%B8%E8");
}

}  // namespace
}  // namespace hall::ui::testing

#include "platform/ui/screenshot.h"

namespace hall::ui::testing {
namespace {

// Not a pixel test: each skin gives a picture of the whole window that is
// not blank, and two skins do not look the same.
TEST_F(UiTest, DemoWindowRendersInEverySkin) {
  hall::testing::TempDir dir;
  std::vector<QImage> shots;
  for (const char* name : {"skoh", "skinh", "elegance", "ouframe"}) {
    ASSERT_TRUE(skin_attach(sys(kSkinDir / (std::string(name) + ".she"))));
    auto w = demo::make_demo_window();
    window_load(w, false);
    std::string png = dir.file(std::string(name) + ".png");
    ASSERT_TRUE(save_window_png(*w, png)) << name;
    QImage img(QString::fromStdString(png));
    EXPECT_EQ(img.size(), QSize(788, 517)) << name;
    EXPECT_GT(img.pixel(40, 130), 0u);
    shots.push_back(img);
    window_destroy(*w);
  }
  EXPECT_NE(shots[1].pixel(5, 5), shots[3].pixel(5, 5));  // light blue menu bar vs dark one
  EXPECT_FALSE(save_window_png(Window::create(WindowSpec{}).operator*(), dir.file("none/x.png")));
}

}  // namespace
}  // namespace hall::ui::testing
