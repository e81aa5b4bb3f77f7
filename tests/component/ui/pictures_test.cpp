// Built-in pictures on image buttons, toolbar buttons and list rows: each
// control table names them, the caption stays the tooltip, and a name with
// no picture leaves the caption in sight instead of failing.
#include <QPushButton>

#include "platform/ui/pictures.h"
#include "platform/ui/testing/picture_check.h"
#include "tests/component/ui/ui_fixture.h"

namespace hall::ui::testing {
namespace {

using K = Kind;

// Gives the QPushButton behind a Button, for reading its icon, tooltip and caption.
QPushButton* widget_of(Button& b) { return static_cast<QPushButton*>(b.qt_widget()); }

TEST_F(UiTest, ImageButtonsShowTheirPictureAtEverySizeWithTheCaptionAsTooltip) {
  struct Case {
    const char* name;
    int width, height;
  } cases[] = {{"超级按钮1", 90, 28}, {"超级按钮2", 44, 24}, {"超级按钮3", 96, 90}, {"超级按钮4", 206, 30}};
  WindowSpec s = one(ControlSpec{K::ImageButton, "超级按钮0", 0, 0, 10, 10, "搜索"_gbk}.with_picture("search"));
  int top = 20;
  for (const Case& c : cases) {
    s.controls.push_back(ControlSpec{K::ImageButton, c.name, 10, top, c.width, c.height, "点播歌曲"_gbk}.with_picture("play"));
    // The buttons are stacked 4 pixels apart: tops of 20, 52, 80 and 174.
    top += c.height + 4;
  }
  auto w = open(s);
  for (const Case& c : cases) {
    Button& b = w->button(c.name);
    EXPECT_FALSE(widget_of(b)->icon().isNull()) << c.name;
    EXPECT_EQ(widget_of(b)->toolTip(), QString::fromUtf8("点播歌曲")) << c.name;
    EXPECT_EQ(b.text(), "点播歌曲"_gbk) << c.name;  // the caption is still the button's text
    EXPECT_FALSE(widget_of(b)->grab().isNull()) << c.name;
  }
  // Changing the caption also changes the tooltip once pending events have run.
  w->button("超级按钮1").set_text("暂停"_gbk);
  drive::settle();
  EXPECT_EQ(widget_of(w->button("超级按钮1"))->toolTip(), QString::fromUtf8("暂停"));
  EXPECT_TRUE(seen::buttons_without_pictures(*w).empty());
}

TEST_F(UiTest, AMissingPictureLeavesTheCaptionInSight) {
  EXPECT_FALSE(has_picture("no-such-picture"));
  // An empty picture name is never a picture.
  EXPECT_FALSE(has_picture(""));
  EXPECT_TRUE(has_picture("play"));
  WindowSpec s = one(ControlSpec{K::ImageButton, "超级按钮1", 10, 10, 44, 24, "删除"_gbk}.with_picture("no-such-picture"));
  s.controls.push_back(ControlSpec{K::ImageButton, "超级按钮2", 10, 40, 90, 28, "关闭"_gbk});  // names none
  s.controls.push_back(ControlSpec{K::Toolbar, "工具条1", 0, 100, 400, 28}
                           .with_items({"全部商品"_gbk, Text(), "新增商品"_gbk, "退出"_gbk})
                           .with_pictures({"goods-all", "", "no-such-picture"}));
  s.controls.push_back(ControlSpec{K::ListView, "超级列表框1", 10, 140, 300, 100}
                           .with_flags(kNamesOnly)
                           .with_row_picture(1, "song")
                           .with_row_picture(3, "no-such-picture"));
  auto w = open(s);
  QPushButton* b = widget_of(w->button("超级按钮1"));
  EXPECT_TRUE(b->icon().isNull());
  EXPECT_EQ(b->text(), QString::fromUtf8("删除"));
  EXPECT_FALSE(b->grab().isNull());
  int looked_at = 0;
  // Four of these are missing: a button naming an unknown picture, a button naming none, toolbar
  // item 2 with an unknown picture, and item 3, which the three-entry picture list does not reach.
  // The empty item 1 is a separator and is not looked at.
  EXPECT_EQ(seen::buttons_without_pictures(*w, &looked_at),
            (std::vector<std::string>{"超级按钮1", "超级按钮2", "工具条1:2", "工具条1:3"}));
  EXPECT_EQ(looked_at, 5);  // two buttons, three toolbar buttons (the separator is none)

  ListView& l = w->list("超级列表框1");
  // Rows take images 1, 3, 0, 9 and -1. Only image 1 names a picture that exists ("song"), so only
  // row 0 shows one.
  for (int image : {1, 3, 0, 9, -1}) l.append_row("歌.mp3"_gbk, image);
  drive::settle();
  EXPECT_TRUE(seen::row_shows_picture(l, 0));
  for (int row : {1, 2, 3, 4}) EXPECT_FALSE(seen::row_shows_picture(l, row)) << row;
}

}  // namespace
}  // namespace hall::ui::testing
