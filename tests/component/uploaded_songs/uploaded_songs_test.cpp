// Page 5 of the console: the upload folder's songs listed when the page is
// selected, searched, renamed, deleted and moved into the song library.
#include <gtest/gtest.h>

#include <Qt>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include "platform/ui/testing/ui_driver.h"
#include "server/songs/uploaded_songs.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {
namespace {

namespace fs = std::filesystem;
namespace drive = ui::drive;

// Uploads live under path()/上传歌曲 and the song library under path()/歌曲. full() is the list of every
// upload, results() the list of search matches; label() reads a label's text.
class UploadedSongs : public ConsoleTest {
 protected:
  fs::path uploads() const { return path() / "上传歌曲"; }
  fs::path library() const { return path() / "歌曲"; }
  // Creates the upload folder on demand, so files can be put before start().
  void put_upload(const std::string& name, const std::string& content = "upload") {
    fs::create_directories(uploads());
    write_file(uploads() / name, content);
  }
  bool has_upload(const std::string& name) const { return fs::exists(uploads() / name); }

  ui::ListView& full() { return win().list("超级列表框4"); }
  ui::ListView& results() { return win().list("超级列表框6"); }
  Text label(const char* name) { return win().label(name).text(); }

  // Selects page 5 from another page and waits for its scan to finish: the
  // scan writes the count label after its last row. The label still shows
  // the count of the scan before, so it is emptied first.
  void open_page() {
    // Going to page 0 first makes the later selection a change of page, even when page 5 was
    // already current.
    win().tabs("高级选择夹1").set_current_page(0);
    win().label("透明标签8").set_text(Text());
    drive::select_tab(win().tabs("高级选择夹1"), 5);
    ASSERT_TRUE(wait_for([&] { return !label("透明标签8").empty(); }));
    settle(30);
  }
  // The search writes its count into 透明标签9, so the label is emptied first and a non-empty label
  // means this search has finished.
  void search(const Text& text) {
    win().label("透明标签9").set_text(Text());
    win().edit("编辑框6").set_text(text);
    drive::click(win().button("超级按钮19"));
    ASSERT_TRUE(wait_for([&] { return !label("透明标签9").empty(); }));
  }
  // Column 0 of each row, top to bottom.
  std::vector<Text> titles(ui::ListView& l) {
    std::vector<Text> t;
    for (int r = 0; r < l.row_count(); ++r) t.push_back(l.cell(r, 0));
    return t;
  }
};

// Put in the order b, a, note: the list must come out sorted, keep the upper-case .MP3 and leave
// out the .txt file.
TEST_F(UploadedSongs, SelectingPageFiveListsTheUploadFolder) {
  put_upload("b.MP3");
  put_upload("a.mp3");
  put_upload("note.txt");
  start();
  // A stale search count, which opening page 5 must clear.
  win().label("透明标签9").set_text("共找到9首歌曲!"_gbk);
  open_page();
  EXPECT_EQ(titles(full()), (std::vector<Text>{"a.mp3"_gbk, "b.MP3"_gbk}));
  EXPECT_EQ(label("透明标签8"), "用户上传歌曲管理共有2首歌曲!"_gbk);
  EXPECT_TRUE(label("透明标签9").empty());
  // The upload path is stored with backslashes and a trailing backslash.
  EXPECT_EQ(server().g.upload_folder_path, Text::from_utf8(path().string()) + "\\上传歌曲\\"_gbk);

  // Another page reads nothing; page 5 again reads the folder afresh.
  put_upload("c.mp3");
  // Page 0 starts no scan: c.mp3 stays unlisted until page 5 is selected again.
  drive::select_tab(win().tabs("高级选择夹1"), 0);
  settle(50);
  EXPECT_EQ(full().row_count(), 2);
  open_page();
  EXPECT_EQ(full().row_count(), 3);
  EXPECT_EQ(label("透明标签8"), "用户上传歌曲管理共有3首歌曲!"_gbk);
}

TEST_F(UploadedSongs, MissingUploadFolderGivesAnEmptyList) {
  start();
  // The folder is removed after start, so the scan finds no folder and reports a count of 0.
  fs::remove_all(uploads());
  open_page();
  EXPECT_EQ(full().row_count(), 0);
  EXPECT_EQ(label("透明标签8"), "用户上传歌曲管理共有0首歌曲!"_gbk);
}

TEST_F(UploadedSongs, SearchShowsMatchingRowsInPlaceOfTheFullList) {
  for (const char* f : {"儿歌一.mp3", "儿歌二.mp3", "新歌.mp3", "Abc.mp3"}) put_upload(f);
  start();
  open_page();
  search("儿歌"_gbk);
  EXPECT_EQ(titles(results()), (std::vector<Text>{"儿歌一.mp3"_gbk, "儿歌二.mp3"_gbk}));
  EXPECT_FALSE(full().visible());
  EXPECT_TRUE(results().visible());
  EXPECT_EQ(label("透明标签9"), "共找到2首歌曲!"_gbk);

  // Enter searches too; the match respects case; other keys start nothing.
  win().label("透明标签9").set_text(Text());
  win().edit("编辑框6").set_text("abc"_gbk);
  // A plain key starts no search: the count label stays empty after settling.
  drive::press_key(win().edit("编辑框6"), Qt::Key_A);
  settle(50);
  EXPECT_TRUE(label("透明标签9").empty());
  win().edit("编辑框6").set_text("abc"_gbk);
  drive::press_enter(win().edit("编辑框6"));
  ASSERT_TRUE(wait_for([&] { return !label("透明标签9").empty(); }));
  // Case is respected: Abc.mp3 does not match abc, so 0 matches.
  EXPECT_EQ(label("透明标签9"), "共找到0首歌曲!"_gbk);
  EXPECT_EQ(results().row_count(), 0);

  // Page 5 again shows the full list.
  open_page();
  EXPECT_TRUE(full().visible());
  EXPECT_FALSE(results().visible());
}

TEST_F(UploadedSongs, RenameAcceptsOnlyANewMp3NameInTheSameFolder) {
  // what labels the trace; select says whether row 0 is clicked first; box, title and style are
  // the expected message box; renamed says whether old.mp3 must end up as 新歌.mp3.
  struct Case {
    const char* what;
    const char* new_name;   // UTF-8
    bool select;
    const char* box;        // UTF-8
    const char* title;
    int style;
    bool renamed;
  };
  // Refused: an empty name, any extension but lower-case .mp3 (.MP3 included), no selected row,
  // the name of another upload, and a name with a folder part.
  const Case cases[] = {
      {"empty name", "", true, "请写入您要修改的文件名!", "失败", ui::kErrorBox, false},
      {"upper-case extension", "新歌.MP3", true, "修改失败!请不要修改扩展名!", "修改失败!", ui::kErrorBox, false},
      {"other extension", "新歌.wav", true, "修改失败!请不要修改扩展名!", "修改失败!", ui::kErrorBox, false},
      {"no selected row", "新歌.mp3", false, "文件名修改失败!", "修改失败", ui::kErrorBox, false},
      {"name of an existing file", "other.mp3", true, "文件名修改失败!", "修改失败", ui::kErrorBox, false},
      {"name with a folder part", "..\\新歌.mp3", true, "文件名修改失败!", "修改失败", ui::kErrorBox, false},
      {"good name", "新歌.mp3", true, "文件名修改成功!", "修改成功", ui::kInformationBox, true},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a clean folder; old.mp3 sorts before other.mp3, so it is row 0.
    fs::remove_all(uploads());
    put_upload("old.mp3", "old");
    put_upload("other.mp3", "other");
    open_page();
    ASSERT_EQ(full().cell(0, 0), "old.mp3"_gbk);
    if (c.select) drive::click_row(full(), 0);
    win().edit("编辑框10").set_text(Text::from_utf8(c.new_name));
    // Cleared so that boxes() counts only the single box this click must raise.
    dialogs->clear();
    drive::click(win().button("超级按钮16"));
    ASSERT_EQ(dialogs->boxes().size(), 1u);
    EXPECT_EQ(dialogs->last().text, Text::from_utf8(c.box));
    EXPECT_EQ(dialogs->last().title, Text::from_utf8(c.title));
    EXPECT_EQ(dialogs->last().style, c.style);
    EXPECT_EQ(has_upload("old.mp3"), !c.renamed);
    // In every case other.mp3 keeps its content, so a refused name never overwrites it.
    EXPECT_EQ(read_file(uploads() / "other.mp3"), "other");
    EXPECT_EQ(full().cell(0, 0), c.renamed ? "新歌.mp3"_gbk : "old.mp3"_gbk);
    if (c.renamed) {
      EXPECT_EQ(read_file(uploads() / "新歌.mp3"), "old");
    }
  }
  // The "..\\新歌.mp3" case must not have written a file into the parent folder.
  EXPECT_FALSE(fs::exists(path() / "新歌.mp3"));
}

// The any-case lookup of the new name finds the file itself: a change of
// letter case only is a rename like any other.
TEST_F(UploadedSongs, RenameToTheSameNameInOtherLetterCase) {
  put_upload("abc.mp3", "old");
  put_upload("other.mp3", "other");
  start();
  open_page();
  drive::click_row(full(), 0);
  win().edit("编辑框10").set_text("ABC.mp3"_gbk);
  drive::click(win().button("超级按钮16"));
  EXPECT_EQ(dialogs->last().text, "文件名修改成功!"_gbk);
  EXPECT_EQ(full().cell(0, 0), "ABC.mp3"_gbk);
  EXPECT_FALSE(has_upload("abc.mp3"));
  EXPECT_EQ(read_file(uploads() / "ABC.mp3"), "old");
  // Another file's name in other letter case is still refused.
  drive::click_row(full(), 0);
  win().edit("编辑框10").set_text("OTHER.mp3"_gbk);
  drive::click(win().button("超级按钮16"));
  EXPECT_EQ(dialogs->last().text, "文件名修改失败!"_gbk);
  EXPECT_EQ(read_file(uploads() / "ABC.mp3"), "old");
  EXPECT_EQ(read_file(uploads() / "other.mp3"), "other");
}

// Names left in GBK on disk (unzip of a Windows archive) read as GB18030:
// listed, searched, renamed (the new name is written in UTF-8) and deleted.
TEST_F(UploadedSongs, GbkNamedUploadsAreListedRenamedAndDeleted) {
  // The name's raw GBK bytes, written to disk as they are.
  const std::string gbk_name = ("真誠.mp3"_gbk).gbk();
  put_upload(gbk_name, "gbk");
  put_upload(("謀略.mp3"_gbk).gbk(), "second");
  start();
  open_page();
  EXPECT_EQ(titles(full()), (std::vector<Text>{"真誠.mp3"_gbk, "謀略.mp3"_gbk}));
  search("誠"_gbk);
  EXPECT_EQ(titles(results()), std::vector<Text>{"真誠.mp3"_gbk});
  open_page();

  drive::click_row(full(), 0);
  win().edit("编辑框10").set_text("真诚.mp3"_gbk);
  drive::click(win().button("超级按钮16"));
  EXPECT_EQ(dialogs->last().text, "文件名修改成功!"_gbk);
  EXPECT_FALSE(has_upload(gbk_name));
  EXPECT_EQ(read_file(uploads() / "真诚.mp3"), "gbk");

  open_page();
  // After the rename and rescan the row of 謀略.mp3 is looked up by its title.
  int row = full().find_row("謀略.mp3"_gbk, 0);
  ASSERT_GE(row, 0);
  drive::click_row(full(), row);
  // Preloads Yes for the confirmation box the delete raises.
  dialogs->answer_next(ui::kYes);
  drive::click(win().button("超级按钮17"));
  EXPECT_EQ(titles(full()), std::vector<Text>{"真诚.mp3"_gbk});
  // The files go on a worker.
  EXPECT_TRUE(wait_for([&] { return !has_upload(("謀略.mp3"_gbk).gbk()); }));
}

TEST_F(UploadedSongs, SelectingARowEchoesItsTitle) {
  put_upload("a.mp3");
  put_upload("b.mp3");
  start();
  open_page();
  // Selecting a row copies its title into 编辑框10, from the full list and the results alike.
  drive::click_row(full(), 1);
  EXPECT_EQ(win().edit("编辑框10").text(), "b.mp3"_gbk);
  search("a"_gbk);
  drive::click_row(results(), 0);
  EXPECT_EQ(win().edit("编辑框10").text(), "a.mp3"_gbk);
}

TEST_F(UploadedSongs, RenameInTheResultsReadsTheFullListAgain) {
  put_upload("a1.mp3");
  put_upload("b.mp3");
  start();
  open_page();
  search("a"_gbk);
  drive::click_row(results(), 0);
  win().edit("编辑框10").set_text("z.mp3"_gbk);
  drive::click(win().button("超级按钮16"));
  EXPECT_EQ(dialogs->last().text, "文件名修改成功!"_gbk);
  EXPECT_EQ(titles(results()), std::vector<Text>{"z.mp3"_gbk});
  EXPECT_TRUE(label("透明标签9").empty());
  // The rescan of the full list runs after the rename, so its two rows are awaited.
  ASSERT_TRUE(wait_for([&] { return full().row_count() == 2; }));
  settle(30);
  EXPECT_EQ(titles(full()), (std::vector<Text>{"b.mp3"_gbk, "z.mp3"_gbk}));
  // The results list stays on show after the rename.
  EXPECT_TRUE(results().visible());
  EXPECT_FALSE(full().visible());
}

TEST_F(UploadedSongs, DeleteAsksWithTheNamesAndRemovesFromTheHighestRowDown) {
  for (const char* f : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) put_upload(f);
  start();
  open_page();

  dialogs->clear();
  // With no row selected, the delete only raises the error box.
  drive::click(win().button("超级按钮17"));
  EXPECT_EQ(dialogs->last().text, "请先选择您要删除的歌曲!"_gbk);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kErrorBox);

  drive::click_row(full(), 0);
  // Ctrl-clicks add rows 1 and 3 to the selection. The edit box names d.mp3, but the box lists the
  // three selected rows, each name followed by \r\n, so the delete goes by the selection.
  drive::click_row(full(), 1, drive::Mod::ctrl);
  drive::click_row(full(), 3, drive::Mod::ctrl);
  win().edit("编辑框10").set_text("d.mp3"_gbk);
  // No leaves every row and file in place.
  dialogs->answer_next(ui::kNo);
  drive::click(win().button("超级按钮17"));
  EXPECT_EQ(dialogs->last().text, "您确定要删除这3歌曲?\r\n\r\na.mp3\r\nb.mp3\r\nd.mp3\r\n"_gbk);
  EXPECT_EQ(dialogs->last().title, "确定?"_gbk);
  EXPECT_EQ(dialogs->last().style, ui::kQuestionBox);
  EXPECT_EQ(full().row_count(), 4);
  for (const char* f : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) EXPECT_TRUE(has_upload(f)) << f;

  // The popup item does the same; Yes deletes.
  dialogs->answer_next(ui::kYes);
  // Right-clicking row 3, already selected, keeps the three-row selection: Yes deletes a, b and d
  // and leaves c.
  drive::right_click_row(full(), 3);
  ASSERT_NE(drive::shown_popup(win()), nullptr);
  drive::choose(win().menu("上传菜单").item("删除上传歌曲"));
  settle();
  EXPECT_EQ(titles(full()), std::vector<Text>{"c.mp3"_gbk});
  EXPECT_TRUE(wait_for([&] { return !has_upload("a.mp3") && !has_upload("b.mp3") && !has_upload("d.mp3"); }));
  EXPECT_TRUE(has_upload("c.mp3"));
  EXPECT_EQ(label("透明标签8"), "用户上传歌曲管理共有1首歌曲!"_gbk);
  // Both edit boxes are emptied after the delete.
  EXPECT_TRUE(win().edit("编辑框10").text().empty());
  EXPECT_TRUE(win().edit("编辑框16").text().empty());
}

TEST_F(UploadedSongs, RightClickWithoutASelectedRowShowsNoMenu) {
  put_upload("a.mp3");
  start();
  open_page();
  // With no row selected, the right click raises no popup menu.
  drive::right_click_empty(full());
  EXPECT_EQ(drive::shown_popup(win()), nullptr);
}

TEST_F(UploadedSongs, DeleteInTheResultsCountsTheResultsAndRereadsTheFolder) {
  for (const char* f : {"a1.mp3", "a2.mp3", "b.mp3"}) put_upload(f);
  start();
  open_page();
  search("a"_gbk);
  drive::click_row(results(), 0);
  dialogs->answer_next(ui::kYes);
  drive::click(win().button("超级按钮17"));
  // The deleted row leaves the results, and count label 8 then shows the one result left.
  EXPECT_EQ(titles(results()), std::vector<Text>{"a2.mp3"_gbk});
  EXPECT_EQ(label("透明标签8"), "用户上传歌曲管理共有1首歌曲!"_gbk);
  EXPECT_TRUE(label("透明标签9").empty());
  ASSERT_TRUE(wait_for([&] { return full().row_count() == 2; }));
  EXPECT_EQ(titles(full()), (std::vector<Text>{"a2.mp3"_gbk, "b.mp3"_gbk}));
  EXPECT_FALSE(has_upload("a1.mp3"));
}

TEST_F(UploadedSongs, MoveTakesFilesIntoTheLibraryWithoutReplacingOne) {
  put_upload("new.mp3", "new upload");
  put_upload("same.mp3", "second upload");
  start();
  fs::create_directories(library());
  write_file(library() / "same.mp3", "library copy");
  open_page();

  dialogs->clear();
  // Nothing selected: only the error box.
  drive::click(win().button("超级按钮18"));
  EXPECT_EQ(dialogs->last().text, "请先选择您要加入歌库的歌曲!"_gbk);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);

  drive::click_row(full(), 0);
  drive::click_row(full(), 1, drive::Mod::ctrl);
  dialogs->answer_next(ui::kYes);
  drive::click(win().button("超级按钮18"));
  EXPECT_EQ(dialogs->last().text, "您确定要把这2歌曲加入歌库?\r\n\r\nnew.mp3\r\nsame.mp3\r\n"_gbk);
  EXPECT_EQ(dialogs->last().title, "确定?"_gbk);
  // Both rows leave the list at once, even the one whose file cannot be moved.
  EXPECT_EQ(full().row_count(), 0);
  EXPECT_EQ(label("透明标签8"), "用户上传歌曲管理共有0首歌曲!"_gbk);
  ASSERT_TRUE(wait_for([&] { return fs::exists(library() / "new.mp3"); }));
  EXPECT_EQ(read_file(library() / "new.mp3"), "new upload");
  EXPECT_FALSE(has_upload("new.mp3"));
  // The library's own file stays; the upload comes back at the next scan.
  EXPECT_EQ(read_file(library() / "same.mp3"), "library copy");
  open_page();
  EXPECT_EQ(titles(full()), std::vector<Text>{"same.mp3"_gbk});
}

TEST_F(UploadedSongs, ASupersededScanOrAGoneWindowTakesNoLateRows) {
  // Thirty uploads, s100 to s129; sorted, row 29 is s129.
  for (int i = 0; i < 30; ++i) put_upload("s" + std::to_string(100 + i) + ".mp3");
  start();
  // The first scan has queued all its rows when the second one starts:
  // only the second one's rows land.
  win().tabs("高级选择夹1").set_current_page(5);
  // No events are served while the first scan runs, so all its rows are queued before the second
  // scan starts; 30 rows, not 60, must land.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // no events run meanwhile
  win().tabs("高级选择夹1").set_current_page(0);
  win().tabs("高级选择夹1").set_current_page(5);
  ASSERT_TRUE(wait_for([&] { return label("透明标签8") == "用户上传歌曲管理共有30首歌曲!"_gbk; }));
  settle(100);
  EXPECT_EQ(full().row_count(), 30);
  EXPECT_EQ(full().cell(29, 0), "s129.mp3"_gbk);

  // A scan whose window goes away meanwhile writes nowhere: its rows are
  // counted from the moment the window goes.
  win().tabs("高级选择夹1").set_current_page(0);
  win().tabs("高级选择夹1").set_current_page(5);
  // Counts insertions into the full list from this moment; the window is destroyed straight after
  // a new scan starts, and the count must stay 0.
  std::shared_ptr<const int> rows_after_close = drive::count_rows_inserted(full());
  ui::window_destroy(win());
  settle(200);
  EXPECT_TRUE(server().console->destroyed());
  EXPECT_EQ(*rows_after_close, 0);
}

// Names with ':', a tab, a backslash or '/' are refused.
TEST(UploadNames, BareFileNames) {
  EXPECT_TRUE(is_bare_file_name("新歌.mp3"_gbk));
  EXPECT_TRUE(is_bare_file_name("真誠.mp3"_gbk));
  EXPECT_FALSE(is_bare_file_name("a:b.mp3"_gbk));
  EXPECT_FALSE(is_bare_file_name("a\tb.mp3"_gbk));
  EXPECT_TRUE(is_bare_file_name(Text::from_gbk("\xB0\x5C.mp3")));  // trail byte 0x5C is part of a character
  EXPECT_FALSE(is_bare_file_name("a\\b.mp3"_gbk));
  EXPECT_FALSE(is_bare_file_name("a/b.mp3"_gbk));
}

}  // namespace
}  // namespace hall::testing
