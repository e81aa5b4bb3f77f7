// Each control kind driven through its operations and events as the
// console and the clients use them.
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <string>
#include <vector>

#include "platform/text/date_time.h"
#include "tests/component/ui/ui_fixture.h"

namespace hall::ui::testing {
namespace {

using K = Kind;

// Builds one window holding one or more controls of each kind under test. .on(name) puts a control
// inside that group box, .on(name, page) inside that page of a tab control. Empty toolbar items
// are separators.
WindowSpec controls_spec() {
  WindowSpec s;
  s.name = "ControlsWindow";
  s.caption = "控件"_gbk;
  s.width = 700;
  s.height = 500;
  s.controls = {
      ControlSpec{K::EditBox, "编辑框1", 0, 0, 10, 10, {}, kHidden},
      ControlSpec{K::EditBox, "编辑框2", 10, 10, 150, 22},
      ControlSpec{K::EditBox, "编辑框3", 10, 40, 150, 60, {}, kMultiLine},
      ControlSpec{K::EditBox, "编辑框4", 10, 110, 150, 22, "秘密"_gbk, kPassword | kReadOnly},
      ControlSpec{K::PushButton, "按钮1", 170, 10, 80, 24, "生成"_gbk},
      ControlSpec{K::ImageButton, "超级按钮8", 170, 40, 80, 24, "点播歌曲"_gbk, kDisabled},
      ControlSpec{K::CheckBox, "选择框1", 170, 70, 150, 22, "数字加\"0\" 补足"_gbk},
      ControlSpec{K::GroupBox, "分组框1", 330, 10, 200, 80, "呼叫方案"_gbk},
      ControlSpec{K::RadioButton, "单选框1", 8, 20, 180, 22, "简单方案"_gbk, kTicked}.on("分组框1"),
      ControlSpec{K::RadioButton, "单选框2", 8, 46, 180, 22, "中级方案"_gbk}.on("分组框1"),
      ControlSpec{K::RadioButton, "单选框3", 340, 95, 180, 22, "高级方案"_gbk},
      ControlSpec{K::ComboBox, "组合框1", 10, 140, 100, 24}.with_flags(kEditable).with_items({"30"_gbk, "60"_gbk}),
      ControlSpec{K::ComboBox, "组合框2", 120, 140, 100, 24}.with_items({"个"_gbk, "瓶"_gbk, "袋"_gbk}),
      ControlSpec{K::Slider, "滑块条2", 10, 170, 200, 22}.with_range(1, 100),
      ControlSpec{K::ProgressBar, "进度条1", 10, 200, 200, 16},
      ControlSpec{K::AdvancedTabControl, "高级选择夹2", 240, 130, 400, 200}.with_items(
          {"大厅点歌"_gbk, "申请加歌"_gbk, "上传歌曲"_gbk, "点播列表"_gbk}),
      ControlSpec{K::TransparentLabel, "透明标签5", 5, 5, 200, 20}.on("高级选择夹2", 3),
      ControlSpec{K::TabControl, "选择夹1", 10, 340, 200, 120, {}, kNoTabs}.with_items({"列表"_gbk, "编辑"_gbk}),
      ControlSpec{K::Canvas, "画板1", 240, 340, 140, 160},
      ControlSpec{K::DateBox, "日期框1", 400, 340, 120, 24},
      ControlSpec{K::Toolbar, "工具条1", 0, 470, 700, 28}.with_items(
          {Text(), "全部商品"_gbk, "饮料"_gbk, Text(), "退出"_gbk}),
  };
  return s;
}

class ControlsTest : public UiTest {
 protected:
  // Each test opens a fresh window from the spec, so no state carries over from one test to the
  // next.
  void SetUp() override { w = open(controls_spec()); }
  std::shared_ptr<Window> w;
};

// A hidden edit box keeps its text byte for byte, CR LF included. Showing it later leaves the
// stored Text unchanged, and the Qt widget begins with the same four characters.
TEST_F(ControlsTest, HiddenEditBoxIsAnExactTextBuffer) {
  EditBox& buf = w->edit("编辑框1");
  EXPECT_FALSE(buf.visible());
  buf.set_text(Text());
  buf.append("√七里香"_gbk);
  buf.append(Text::from_gbk("\r\n\xA1\xCC"));
  EXPECT_EQ(buf.text(), "√七里香"_gbk + Text::from_gbk("\r\n\xA1\xCC"));
  buf.set_visible(true);  // shown later, it shows what it holds
  drive::settle();
  EXPECT_EQ(static_cast<QLineEdit*>(buf.qt_widget())->text().left(4), QString::fromUtf8("√七里香"));
  EXPECT_EQ(buf.text(), "√七里香"_gbk + Text::from_gbk("\r\n\xA1\xCC"));
}

// Typed lower-case letters report upper-case key codes, and Enter reports 13 without adding text;
// typing Chinese text appends it to what is already there.
TEST_F(ControlsTest, TypingRaisesKeyDownWithKeyCodesAndEnterIs13) {
  EditBox& e = w->edit("编辑框2");
  std::vector<int> keys;
  e.on_key_down = [&](int k) { keys.push_back(k); };
  drive::type(e, "ab"_gbk);
  drive::press_enter(e);
  EXPECT_EQ(keys, (std::vector<int>{'A', 'B', 13}));
  EXPECT_EQ(e.text(), "ab"_gbk);
  drive::type(e, "周杰伦"_gbk);
  EXPECT_EQ(e.text(), "ab周杰伦"_gbk);
}

// A multi-line box keeps CR LF pairs exactly through set_text and append. The read-only password
// box ignores typing and keeps its spec text.
TEST_F(ControlsTest, MultiLinePasswordAndReadOnlyBoxes) {
  EditBox& m = w->edit("编辑框3");
  m.set_text("第一行\r\n第二行"_gbk);
  EXPECT_EQ(m.text(), "第一行\r\n第二行"_gbk);
  m.append("\r\n第三行"_gbk);
  EXPECT_EQ(m.text(), "第一行\r\n第二行\r\n第三行"_gbk);
  EditBox& p = w->edit("编辑框4");
  drive::type(p, "x"_gbk);  // read-only: the user cannot change it
  EXPECT_EQ(p.text(), "秘密"_gbk);
  EXPECT_EQ(static_cast<QLineEdit*>(p.qt_widget())->echoMode(), QLineEdit::Password);
}

// A disabled button raises no on_click when clicked; once enabled, it does. Captions and positions
// change through set_text and move.
TEST_F(ControlsTest, ButtonsClickOnlyWhenEnabledAndCaptionsChange) {
  int generate = 0, request = 0;
  w->button("按钮1").on_click = [&] { ++generate; };
  w->button("超级按钮8").on_click = [&] { ++request; };
  drive::click(w->button("按钮1"));
  drive::click(w->button("超级按钮8"));
  EXPECT_EQ(generate, 1);
  EXPECT_EQ(request, 0);
  w->button("超级按钮8").set_disabled(false);
  drive::click(w->button("超级按钮8"));
  EXPECT_EQ(request, 1);
  w->button("按钮1").set_text("保存"_gbk);
  EXPECT_EQ(w->button("按钮1").text(), "保存"_gbk);
  w->button("按钮1").move(170, 231);
  EXPECT_EQ(w->button("按钮1").top(), 231);
}

// Only a user click raises on_click; set_ticked changes the state silently.
TEST_F(ControlsTest, CheckBoxTickedByUserRaisesClickByCodeDoesNot) {
  CheckBox& c = w->check("选择框1");
  int clicks = 0;
  c.on_click = [&] { ++clicks; };
  drive::click(c);
  EXPECT_TRUE(c.ticked());
  EXPECT_EQ(clicks, 1);
  c.set_ticked(false);
  EXPECT_FALSE(c.ticked());
  EXPECT_EQ(clicks, 1);
}

// All radio buttons of a window form one group, whether or not they sit in a group box. Code may
// untick the only ticked one and leave none ticked, while clicking an already ticked one keeps it
// ticked.
TEST_F(ControlsTest, RadioButtonsOfAWindowExcludeEachOtherAcrossGroupBoxes) {
  RadioButton &r1 = w->radio("单选框1"), &r2 = w->radio("单选框2"), &r3 = w->radio("单选框3");
  std::string clicked;
  r3.on_click = [&] { clicked = "3"; };
  drive::click(r3);  // outside the group box, still one group
  EXPECT_EQ(clicked, "3");
  EXPECT_FALSE(r1.ticked());
  EXPECT_TRUE(r3.ticked());
  r2.set_ticked(true);
  EXPECT_FALSE(r3.ticked());
  r2.set_ticked(false);  // code may leave none ticked
  EXPECT_FALSE(r1.ticked() || r2.ticked() || r3.ticked());
  drive::click(r1);
  drive::click(r1);  // clicking the ticked one changes nothing
  EXPECT_TRUE(r1.ticked());
}

// item_text past the last item gives empty Text. set_current raises no event, while a user choice
// does; clear leaves current at -1 and the text empty.
TEST_F(ControlsTest, ComboBoxItemsCurrentItemAndTypedText) {
  ComboBox& units = w->combo("组合框2");
  int chosen = 0;
  units.on_selection_changed = [&] { ++chosen; };
  EXPECT_EQ(units.count(), 3);
  EXPECT_EQ(units.item_text(2), "袋"_gbk);
  EXPECT_EQ(units.item_text(3), Text());
  units.set_current(1);  // by code: no event
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(units.text(), "瓶"_gbk);
  drive::choose(units, 2);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(units.current(), 2);
  units.clear();
  EXPECT_EQ(units.current(), -1);
  EXPECT_EQ(units.text(), Text());

  ComboBox& interval = w->combo("组合框1");
  // Adding an empty item makes it an item like any other, so the count goes from 2 to 3.
  interval.add(Text());  // an empty first item, as the dedication box has
  EXPECT_EQ(interval.count(), 3);
  interval.set_text(Text());
  drive::type(interval, "45"_gbk);
  EXPECT_EQ(interval.text(), "45"_gbk);
  interval.set_text("90"_gbk);
  EXPECT_EQ(interval.text(), "90"_gbk);
}

// set_range clamps the position from 40 to 30 without raising the event; only a user move raises
// it. A progress bar's maximum is 100.
TEST_F(ControlsTest, SliderRaisesPositionChangedForTheUserOnly) {
  Slider& s = w->slider("滑块条2");
  int moved = 0;
  s.on_position_changed = [&] { ++moved; };
  s.set_position(40);
  s.set_range(1, 30);  // cuts the position: still code
  EXPECT_EQ(s.position(), 30);
  EXPECT_EQ(moved, 0);
  s.set_range(1, 100);
  drive::move_slider(s, 75);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(s.position(), 75);
  ProgressBar& p = w->progress("进度条1");
  p.set_position(55);
  EXPECT_EQ(p.position(), 55);
  EXPECT_EQ(p.maximum(), 100);
}

// Hidden pages keep their numbers, and page_count stays 4. Unlike the combo box and the slider, a
// page change made by code raises on_tab_changed too.
TEST_F(ControlsTest, TabPagesHideKeepTheirNumbersAndReportChanges) {
  TabControl& t = w->tabs("高级选择夹2");
  std::vector<int> seen;
  t.on_tab_changed = [&] { seen.push_back(t.current_page()); };
  t.hide_page(2);
  t.hide_page(1);
  EXPECT_FALSE(t.page_visible(1));
  EXPECT_EQ(t.page_count(), 4);
  drive::select_tab(t, 3);
  t.set_current_page(0);  // code changes are reported too
  EXPECT_EQ(seen, (std::vector<int>{3, 0}));
  // A control on a page sits inside that page.
  EXPECT_EQ(w->label("透明标签5").qt_widget()->parentWidget(), t.page_widget(3));
  // A tab control without tabs still changes pages from code.
  TabControl& hidden_tabs = w->tabs("选择夹1");
  hidden_tabs.set_current_page(1);
  EXPECT_EQ(hidden_tabs.current_page(), 1);
}

// A label keeps its caption exactly. Bytes that are not a picture leave the canvas with no
// picture.
TEST_F(ControlsTest, LabelKeepsExactCaptionAndCanvasShowsPictures) {
  Label& l = w->label("透明标签5");
  l.set_text("共找到3首歌曲!"_gbk);
  EXPECT_EQ(l.text(), "共找到3首歌曲!"_gbk);
  Canvas& c = w->canvas("画板1");
  Bytes png = demo::sample_picture(140, 160, "可乐", 0xcc3333);
  c.set_picture(png);
  c.refresh();
  EXPECT_TRUE(c.has_picture());
  EXPECT_EQ(c.picture(), png);
  c.set_picture("not a picture");
  EXPECT_FALSE(c.has_picture());
}

// set_value with a time of day keeps only the date; the text is written year-month-day. A user
// pick raises on_date_changed, but set_text does not.
TEST_F(ControlsTest, DateBoxReadsAsDateText) {
  DateBox& d = w->date("日期框1");
  d.set_value(DateTime::from_local(2026, 12, 12, 13, 7, 51));
  EXPECT_EQ(d.text(), "2026-12-12"_gbk);
  EXPECT_EQ(d.value(), DateTime::from_local(2026, 12, 12));
  int changed = 0;
  d.on_date_changed = [&] { ++changed; };
  drive::pick_date(d, 2027, 1, 5);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(d.text(), "2027-01-05"_gbk);
  d.set_text("2025-03-04"_gbk);
  EXPECT_EQ(d.text(), "2025-03-04"_gbk);
  EXPECT_EQ(changed, 1);
}

// Separators take numbers like buttons, so the 5 items are numbered 0 to 4, and a click on
// separator 3 raises nothing.
TEST_F(ControlsTest, ToolbarButtonsAreNumberedWithTheirSeparators) {
  Toolbar& t = w->toolbar("工具条1");
  std::vector<int> clicked;
  t.on_button_click = [&](int i) { clicked.push_back(i); };
  EXPECT_EQ(t.button_count(), 5);
  EXPECT_EQ(t.button_caption(2), "饮料"_gbk);
  drive::click_toolbar(t, 1);
  drive::click_toolbar(t, 4);
  drive::click_toolbar(t, 3);  // a separator: nothing
  EXPECT_EQ(clicked, (std::vector<int>{1, 4}));
}

// visible and disabled report the control's own flags. A label on a tab page still reads visible
// whichever page is current.
TEST_F(ControlsTest, HiddenAndDisabledFlagsAreTheControlsOwn) {
  EditBox& buf = w->edit("编辑框1");
  EXPECT_FALSE(buf.visible());
  EXPECT_TRUE(w->button("超级按钮8").disabled());
  // A control on a page that is not current still reads visible.
  EXPECT_TRUE(w->label("透明标签5").visible());
}

}  // namespace
}  // namespace hall::ui::testing
