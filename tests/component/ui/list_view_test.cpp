// List views as the console uses them: rows, cells, whole-text search,
// multi-select deletion from the highest index down, and the user's events.
#include <string>
#include <vector>

#include "tests/component/ui/ui_fixture.h"

namespace hall::ui::testing {
namespace {

// Each test gets a multi-select list with two columns and six rows, kl001 to kl006, in column 0.
class ListViewTest : public UiTest {
 protected:
  void SetUp() override {
    w = open(one(ControlSpec{Kind::ListView, "超级列表框1", 5, 5, 480, 300}
                     .with_flags(kMultiSelect)
                     .with_columns({{"计算机名"_gbk, 120}, {"歌曲名称"_gbk, 200}})));
    list = &w->list("超级列表框1");
    for (const char* n : {"kl001", "kl002", "kl003", "kl004", "kl005", "kl006"}) list->append_row(Text::from_utf8(n));
  }
  // Returns column 0 of every row as UTF-8, so a failing comparison prints readable names.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (int i = 0; i < list->row_count(); ++i) out.push_back(list->cell(i, 0).to_utf8());
    return out;
  }
  std::shared_ptr<Window> w;
  ListView* list = nullptr;
};

// The designer name becomes the Qt object name. find() returns null for an unknown name. A typed
// accessor throws logic_error when the control is of another kind, and out_of_range when the name
// is unknown.
TEST_F(ListViewTest, FoundByDesignerNameAsQtObjectName) {
  QWidget* found = w->qt_widget()->findChild<QWidget*>(QString::fromUtf8("超级列表框1"));
  EXPECT_EQ(found, list->qt_widget());
  EXPECT_EQ(w->find("没有这个"), nullptr);
  EXPECT_THROW(w->edit("超级列表框1"), std::logic_error);
  EXPECT_THROW(w->list("超级列表框9"), std::out_of_range);
}

TEST_F(ListViewTest, InsertAtTopReturnsIndexAndCellsKeepExactBytes) {
  // insert_row returns the index the row landed at. An index of -1 or one past the end appends:
  // after one row at the top there are 7 rows, so -1 gives 7 and 99 then gives 8.
  EXPECT_EQ(list->insert_row(0, "顶部"_gbk), 0);
  EXPECT_EQ(list->insert_row(-1, "底部"_gbk), 7);
  EXPECT_EQ(list->insert_row(99, "越界"_gbk), 8);
  Text odd = Text::from_gbk("a\r\nb\xA1\xCC");  // "√" and a line end
  list->set_cell(0, 1, odd);
  EXPECT_EQ(list->cell(0, 0), "顶部"_gbk);
  // The cell gives back the same bytes it was given, line end and all.
  EXPECT_EQ(list->cell(0, 1), odd);
  EXPECT_EQ(list->cell(1, 0), "kl001"_gbk);
  // Reading outside the rows gives empty text and writing there does nothing, so the count stays
  // at 9 (six rows plus three inserted).
  EXPECT_EQ(list->cell(42, 0), Text());  // out of range reads empty
  list->set_cell(42, 0, "x"_gbk);        // and writes nothing
  EXPECT_EQ(list->row_count(), 9);
}

TEST_F(ListViewTest, FindRowMatchesWholeTextInTheGivenColumn) {
  list->set_cell(2, 1, "七里香"_gbk);
  list->set_cell(4, 1, "七里香"_gbk);
  EXPECT_EQ(list->find_row("kl003"_gbk), 2);
  EXPECT_EQ(list->find_row("kl00"_gbk), -1);   // a prefix is no match
  EXPECT_EQ(list->find_row("KL003"_gbk), -1);  // nor another case
  // The second argument picks the column. Starting the search from row 3 passes over the match in
  // row 2 and finds row 4.
  EXPECT_EQ(list->find_row("七里香"_gbk, 1), 2);
  EXPECT_EQ(list->find_row("七里香"_gbk, 1, 3), 4);
}

TEST_F(ListViewTest, CtrlClicksSelectSeveralRowsAndDeletionGoesFromTheHighestDown) {
  drive::click_row(*list, 4);
  drive::click_row(*list, 1, drive::Mod::ctrl);
  drive::click_row(*list, 3, drive::Mod::ctrl);
  std::vector<int> rows = list->selected_rows();
  EXPECT_EQ(rows, (std::vector<int>{1, 3, 4}));  // ascending, whatever the click order
  // Deleting from the highest index down keeps the lower indices valid. Removing rows 4, 3 and 1
  // from kl001..kl006 takes out kl005, kl004 and kl002.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) list->delete_row(*it);
  EXPECT_EQ(titles(), (std::vector<std::string>{"kl001", "kl003", "kl006"}));
  EXPECT_TRUE(list->selected_rows().empty());
  EXPECT_EQ(list->selected_row(), -1);
  // Several at once, in any order; a row that is not there is passed over.
  list->delete_rows({2, 0, 99});
  EXPECT_EQ(titles(), std::vector<std::string>{"kl003"});
}

TEST_F(ListViewTest, ShiftClickSelectsARange) {
  drive::click_row(*list, 1);
  drive::click_row(*list, 3, drive::Mod::shift);
  EXPECT_EQ(list->selected_rows(), (std::vector<int>{1, 2, 3}));
}

// Each click raises on_row_selected before its own event, so every handler already sees the newly
// selected row.
TEST_F(ListViewTest, UserEventsComeInClickOrderAndSeeTheNewSelection) {
  std::vector<std::string> log;
  list->on_row_selected = [&] { log.push_back("selected " + std::to_string(list->selected_row())); };
  list->on_left_button_up = [&] { log.push_back("up"); };
  list->on_right_click = [&] { log.push_back("right " + std::to_string(list->selected_row())); };
  list->on_double_click = [&] { log.push_back("double " + std::to_string(list->selected_row())); };
  drive::click_row(*list, 2);
  drive::right_click_row(*list, 5);
  drive::double_click_row(*list, 0);
  // Only the last entry of the double click is checked, because the entries logged before it are
  // not fixed in number.
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[0], "selected 2");
  EXPECT_EQ(log[1], "up");
  EXPECT_EQ(log[2], "selected 5");
  EXPECT_EQ(log[3], "right 5");
  EXPECT_EQ(log.back(), "double 0");
}

// Selecting, deleting and clearing done by code never call on_row_selected.
TEST_F(ListViewTest, ChangesByCodeRaiseNoSelectionEvent) {
  int selected = 0;
  list->on_row_selected = [&] { ++selected; };
  list->select_row(3);
  EXPECT_EQ(list->selected_row(), 3);
  list->delete_row(3);  // drops the selection
  list->clear();
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(list->row_count(), 0);
}

// A right click below the rows still calls on_right_click but selects nothing.
TEST_F(ListViewTest, RightClickBelowTheRowsKeepsNoSelection) {
  int right = 0;
  list->on_right_click = [&] { ++right; };
  drive::right_click_empty(*list);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(list->selected_row(), -1);  // the handler can refuse its menu
}

// A deleted row takes its selection with it: no other row becomes
// selected (Qt would select the next row of a single-selection list), rows
// the user selected keep theirs, and no selection event is raised.
TEST_F(UiTest, ADeletedRowLeavesNoRowSelectedThatNobodyChose) {
  // The first row in clicked gets a plain click and the rest get ctrl-clicks. selected_after holds
  // the indices after the deletion: with rows 1 and 3 selected, deleting row 1 moves row 3 down to
  // 2, giving {2}.
  struct Case {
    const char* what;
    unsigned flags;
    std::vector<int> clicked;  // ctrl-clicks after the first
    int deleted;
    std::vector<int> selected_after;
  } cases[] = {
      {"single select, the selected row", 0, {1}, 1, {}},
      {"single select, the last row selected", 0, {3}, 3, {}},
      {"single select, another row", 0, {1}, 3, {1}},
      {"multi select, one of two selected", kMultiSelect, {1, 3}, 3, {1}},
      {"multi select, the first of two", kMultiSelect, {1, 3}, 1, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = open(one(ControlSpec{Kind::ListView, "超级列表框2", 5, 5, 300, 200}.with_flags(c.flags)));
    ListView& l = w->list("超级列表框2");
    for (const char* n : {"可乐", "雪碧2", "芬达", "火腿"}) l.append_row(Text::from_utf8(n));
    int events = 0;
    l.on_row_selected = [&] { ++events; };
    for (size_t i = 0; i < c.clicked.size(); ++i)
      drive::click_row(l, c.clicked[i], i ? drive::Mod::ctrl : drive::Mod::none);
    // The counter is reset so that only events raised by the deletion count, not those from the
    // clicks.
    events = 0;
    l.delete_row(c.deleted);
    // Lets any selection change Qt has queued happen before the check.
    drive::settle();
    EXPECT_EQ(l.selected_rows(), c.selected_after);
    EXPECT_EQ(l.selected_row(), c.selected_after.empty() ? -1 : c.selected_after.front());
    EXPECT_EQ(events, 0);
    // Each case destroys its window, so the next case opens a fresh one under the same name.
    window_destroy(*w);
  }
}

// A kNamesOnly list is single select, so a ctrl-click replaces the selection. Row 0 uses image 1,
// the real picture; image 0 is bytes that are not a picture.
TEST_F(UiTest, NamesOnlyListSingleSelectAndRowImages) {
  auto w = open(one(ControlSpec{Kind::ListView, "超级列表框4", 9, 137, 481, 307}.with_flags(kNamesOnly)));
  ListView& l = w->list("超级列表框4");
  l.set_images({std::string("not a picture"), demo::sample_picture(16, 16, "", 0x3366cc)});
  l.append_row("新歌.mp3"_gbk, 1);
  l.append_row("老歌.mp3"_gbk, 0);
  drive::click_row(l, 0);
  drive::click_row(l, 1, drive::Mod::ctrl);  // single select: replaces
  EXPECT_EQ(l.selected_rows(), std::vector<int>{1});
  EXPECT_EQ(l.cell(0, 0), "新歌.mp3"_gbk);
}

}  // namespace
}  // namespace hall::ui::testing
