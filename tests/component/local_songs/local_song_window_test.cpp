// LocalSongWindow: listing with tags, search, delete and new names, and a
// scan that is still running when the window closes.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/songs/local_song_window.h"
#include "tests/component/song_library/song_folder_fixture.h"

namespace hall::testing {
namespace {

using Rows = std::vector<std::vector<Text>>;

// Fixture for the modal local song window on top of the song folder setup; its helpers read the
// window's lists and label and the console's catalogue box and tab page.
class LocalSongs : public SongFolderTest {
 protected:
  // Opens the window by `opener`, waits for its scan, runs `body` inside the
  // modal window and closes it (also when an assertion stops the body).
  void inside(const std::function<void(ui::Window&)>& body, const std::function<void()>& opener = {}) {
    // Set only once the body is reached, and checked after the opener returns, so a window that
    // never opened or a scan that never finished fails the test.
    bool ran = false;
    // Queued before the opener runs, because the opener's click opens the modal window and returns
    // only after it has closed; the queued code runs while the window is up.
    ui::drive::later([&] {
      auto w = local_song_window();
      ASSERT_TRUE(w);
      // Its destructor closes the window when the lambda ends, also when an ASSERT returns early,
      // so the modal window always closes and the opener returns; a window that is already
      // destroyed is left alone.
      struct Closer {
        ui::Window& w;
        ~Closer() { if (!w.destroyed()) ui::drive::close(w); }
      } closer{*w};
      // The count label is filled when the creation scan has finished, so the body never sees a
      // half-filled list.
      ASSERT_TRUE(wait_for([&] { return !w->label("透明标签1").text().empty(); }));
      ran = true;
      body(*w);
    });
    // The default opener goes to page 5 by hand and then clicks 超级按钮15; the menu test passes its
    // own opener to show that the menu selects the page itself.
    if (opener) opener();
    else {
      win().tabs("高级选择夹1").set_current_page(5);
      ui::drive::click(win().button("超级按钮15"));
    }
    EXPECT_TRUE(ran);
    // Once the window has closed, local_song_window() yields nothing.
    EXPECT_FALSE(local_song_window());
  }
  // Reads the first three cells of each row, which hold the file name, artist and album.
  static Rows rows(ui::Window& w, const char* list) {
    Rows r;
    ui::ListView& l = w.list(list);
    for (int i = 0; i < l.row_count(); ++i) r.push_back({l.cell(i, 0), l.cell(i, 1), l.cell(i, 2)});
    return r;
  }
  static Text count(ui::Window& w) { return w.label("透明标签1").text(); }
  // Takes the name as raw bytes under the songs folder, so GBK-encoded names can be checked as
  // they lie on disk.
  bool exists(const std::string& name) { return std::filesystem::exists(songs() / name); }
  // After a change the refresh fills this console box with each title minus its extension, each
  // one after a √; for example b.mp3 alone gives "√b".
  Text catalogue() { return win().edit("编辑框1").text(); }
  int page() { return win().tabs("高级选择夹1").current_page(); }
};

// notes.txt is skipped, the upper-case extension of b.MP3 still counts, and an untagged file shows
// empty artist and album cells.
TEST_F(LocalSongs, TheButtonListsEveryMp3WithItsTag) {
  put_song("歌一.mp3", tagged_song("Singer", "Album"));
  put_song("b.MP3");
  put_song("notes.txt");
  start();
  inside([&](ui::Window& w) {
    EXPECT_EQ(w.caption(), "本地歌曲管理"_gbk);
    EXPECT_EQ(rows(w, "超级列表框4"), (Rows{{"b.MP3"_gbk, {}, {}}, {"歌一.mp3"_gbk, "Singer"_gbk, "Album"_gbk}}));
    EXPECT_EQ(count(w), "服务端共有歌曲:2首歌!"_gbk);
    EXPECT_TRUE(w.list("超级列表框4").visible());
    EXPECT_FALSE(w.list("超级列表框6").visible());
    // Selecting a row echoes its title for a new name.
    ui::drive::click_row(w.list("超级列表框4"), 1);
    EXPECT_EQ(w.edit("编辑框10").text(), "歌一.mp3"_gbk);
  });
}

TEST_F(LocalSongs, TheMenuItemSelectsTheSongsPageFirstAndAMissingFolderCountsNothing) {
  start();
  // The folder is removed after start(), so the window's own scan meets a missing folder and
  // counts 0.
  std::filesystem::remove_all(songs());
  ASSERT_EQ(page(), 0);
  inside(
      [&](ui::Window& w) {
        EXPECT_EQ(page(), 5);
        EXPECT_EQ(w.list("超级列表框4").row_count(), 0);
        EXPECT_EQ(count(w), "服务端共有歌曲:0首歌!"_gbk);
      },
      [&] { ui::drive::choose(win().menu("本地歌曲").item("本地歌曲管理窗口")); });
}

TEST_F(LocalSongs, SearchShowsMatchingRowsWithArtistAndAlbum) {
  put_song("歌一.mp3", tagged_song("Singer", "Album"));
  put_song("歌二.mp3");
  put_song("Song.mp3");
  start();
  inside([&](ui::Window& w) {
    ui::drive::type(w.edit("编辑框6"), "一"_gbk);
    ui::drive::press_enter(w.edit("编辑框6"));
    ASSERT_TRUE(wait_for([&] { return count(w) == "共找到1首歌曲!"_gbk; }));
    EXPECT_EQ(rows(w, "超级列表框6"), (Rows{{"歌一.mp3"_gbk, "Singer"_gbk, "Album"_gbk}}));
    EXPECT_FALSE(w.list("超级列表框4").visible());
    EXPECT_TRUE(w.list("超级列表框6").visible());

    // Case counts; the button searches too.
    w.edit("编辑框6").set_text("song"_gbk);
    ui::drive::click(w.button("超级按钮19"));
    ASSERT_TRUE(wait_for([&] { return count(w) == "共找到0首歌曲!"_gbk; }));
    w.edit("编辑框6").set_text("歌"_gbk);
    ui::drive::click(w.button("超级按钮19"));
    ASSERT_TRUE(wait_for([&] { return count(w) == "共找到2首歌曲!"_gbk; }));
  });
}

TEST_F(LocalSongs, DeleteAsksFirstThenRemovesFilesAndRowsAndRefreshes) {
  put_song("a.mp3");
  put_song("b.mp3");
  put_song("c.mp3");
  start();
  inside([&](ui::Window& w) {
    ui::ListView& list = w.list("超级列表框4");
    // Nothing selected.
    ui::drive::click(w.button("删除歌"));
    EXPECT_EQ(dialogs->last().text, "请先选择您要删除的歌曲!"_gbk);
    EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
    EXPECT_EQ(dialogs->last().style, ui::kErrorBox);

    ui::drive::click_row(list, 0);
    ui::drive::click_row(list, 2, ui::drive::Mod::ctrl);
    // Answering No leaves the files, the rows and the tab page as they were.
    dialogs->answer_next(ui::kNo);
    ui::drive::click(w.button("删除歌"));
    // The question gives the count and then each selected name on its own line, each followed by
    // CRLF.
    EXPECT_EQ(dialogs->last().text, "您确定要删除这2歌曲?\r\n\r\na.mp3\r\nc.mp3\r\n"_gbk);
    EXPECT_EQ(dialogs->last().title, "确定?"_gbk);
    EXPECT_EQ(dialogs->last().style, ui::kQuestionBox);
    EXPECT_TRUE(exists("a.mp3") && exists("c.mp3"));
    EXPECT_EQ(list.row_count(), 3);
    EXPECT_EQ(page(), 5);  // no refresh ran

    dialogs->answer_next(ui::kYes);
    ui::drive::click(w.button("删除歌"));
    EXPECT_EQ(rows(w, "超级列表框4"), (Rows{{"b.mp3"_gbk, {}, {}}}));
    // The rows and the label change at once, with wording that differs from the scan's
    // "服务端共有歌曲:N首歌!".
    EXPECT_EQ(count(w), "服务端共有1首歌曲!"_gbk);
    EXPECT_EQ(w.edit("编辑框16").text(), Text());
    // The files go on a worker, then the refresh runs: page 0 and the
    // catalogue songdesk gets.
    EXPECT_TRUE(wait_for([&] { return catalogue() == "√b"_gbk; })) << catalogue();
    EXPECT_FALSE(exists("a.mp3"));
    EXPECT_FALSE(exists("c.mp3"));
    EXPECT_TRUE(exists("b.mp3"));
    EXPECT_EQ(page(), 0);
  });
}

TEST_F(LocalSongs, RenameRefusalsLeaveFilesAlone) {
  put_song("a.mp3", "AAA");
  put_song("b.mp3", "BBB");
  start();
  struct Case {
    const char* name;
    bool select;
    Text box, title;
  };
  const Text failed = "文件名修改失败!"_gbk;
  // Refused cases in turn: an empty name, any change of extension (even a change of case only), a
  // bare "mp3", the name of another file, a name that leaves the folder, and no selected row.
  const Case cases[] = {
      {"", true, "请写入您要修改的文件名!"_gbk, "失败"_gbk},
      {"a.wav", true, "修改失败!请不要修改扩展名!"_gbk, "修改失败!"_gbk},
      {"A.MP3", true, "修改失败!请不要修改扩展名!"_gbk, "修改失败!"_gbk},
      {"mp3", true, "修改失败!请不要修改扩展名!"_gbk, "修改失败!"_gbk},
      {"b.mp3", true, failed, "修改失败"_gbk},       // never replaces a file
      {"..\\x.mp3", true, failed, "修改失败"_gbk},   // stays in the song folder
      {"sub/x.mp3", true, failed, "修改失败"_gbk},
      {"new.mp3", false, failed, "修改失败"_gbk},    // no selected row
  };
  inside([&](ui::Window& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // select_row(-1) clears the selection, so the last case has a name but no row to rename.
      if (c.select) w.list("超级列表框4").select_row(0);
      else w.list("超级列表框4").select_row(-1);
      w.edit("编辑框10").set_text(Text::from_utf8(c.name));
      // Each click must add exactly one error box, and the files, rows and page must stay
      // unchanged.
      size_t before = dialogs->boxes().size();
      ui::drive::click(w.button("超级按钮16"));
      ASSERT_EQ(dialogs->boxes().size(), before + 1);
      EXPECT_EQ(dialogs->last().text, c.box);
      EXPECT_EQ(dialogs->last().title, c.title);
      EXPECT_EQ(dialogs->last().style, ui::kErrorBox);
      EXPECT_EQ(rows(w, "超级列表框4"), (Rows{{"a.mp3"_gbk, {}, {}}, {"b.mp3"_gbk, {}, {}}}));
      EXPECT_EQ(read_file(songs() / "a.mp3"), "AAA");
      EXPECT_EQ(read_file(songs() / "b.mp3"), "BBB");
      EXPECT_EQ(page(), 5);  // nothing refreshed
    }
  });
  // The "..\\x.mp3" case must not have written a file in the parent folder.
  EXPECT_FALSE(std::filesystem::exists(path() / "x.mp3"));
}

TEST_F(LocalSongs, RenameOnTheFullListChangesTheRowAndRefreshes) {
  put_song("a.mp3", tagged_song("Singer", "Album"));
  start();
  inside([&](ui::Window& w) {
    ui::drive::click_row(w.list("超级列表框4"), 0);
    w.edit("编辑框10").set_text("新歌.mp3"_gbk);
    ui::drive::click(w.button("超级按钮16"));
    EXPECT_EQ(dialogs->last().text, "文件名修改成功!"_gbk);
    EXPECT_EQ(dialogs->last().title, "修改成功"_gbk);
    EXPECT_EQ(dialogs->last().style, ui::kInformationBox);
    EXPECT_FALSE(exists("a.mp3"));
    EXPECT_TRUE(exists("新歌.mp3"));
    // The renamed row keeps its artist and album, and the refresh moves the console back to page
    // 0.
    EXPECT_EQ(rows(w, "超级列表框4"), (Rows{{"新歌.mp3"_gbk, "Singer"_gbk, "Album"_gbk}}));
    EXPECT_EQ(page(), 0);
    EXPECT_TRUE(wait_for([&] { return catalogue() == "√新歌"_gbk; })) << catalogue();
  });
}

// A change of letter case only is a rename (the any-case lookup of the new
// name finds the file itself). Files whose names on disk are GBK read as
// GB18030: listed with their tags, renamed (to a UTF-8 name) and deleted.
TEST_F(LocalSongs, CaseOnlyRenameAndGbkNamedFiles) {
  put_song("abc.mp3", "AAA");
  // The names are stored as GBK bytes, so the window has to read them as GB18030 to list them and
  // their tag.
  put_song(("真誠.mp3"_gbk).gbk(), tagged_song(("邓丽君"_gbk).gbk(), "Album"));
  put_song(("謀略.mp3"_gbk).gbk(), "GBK");
  start();
  inside([&](ui::Window& w) {
    ui::ListView& list = w.list("超级列表框4");
    EXPECT_EQ(rows(w, "超级列表框4"), (Rows{{"abc.mp3"_gbk, {}, {}},
                                            {"真誠.mp3"_gbk, "邓丽君"_gbk, "Album"_gbk},
                                            {"謀略.mp3"_gbk, {}, {}}}));
    ui::drive::click_row(list, 0);
    w.edit("编辑框10").set_text("ABC.mp3"_gbk);
    ui::drive::click(w.button("超级按钮16"));
    EXPECT_EQ(dialogs->last().text, "文件名修改成功!"_gbk);
    EXPECT_FALSE(exists("abc.mp3"));
    EXPECT_EQ(read_file(songs() / "ABC.mp3"), "AAA");

    ui::drive::click_row(list, 1);
    EXPECT_EQ(w.edit("编辑框10").text(), "真誠.mp3"_gbk);
    // The traditional-character GBK name is replaced by a simplified UTF-8 one; the old GBK bytes
    // must be gone from disk.
    w.edit("编辑框10").set_text("真诚.mp3"_gbk);
    ui::drive::click(w.button("超级按钮16"));
    EXPECT_EQ(dialogs->last().text, "文件名修改成功!"_gbk);
    EXPECT_FALSE(exists(("真誠.mp3"_gbk).gbk()));
    EXPECT_TRUE(exists("真诚.mp3"));

    ui::drive::click_row(list, 2);
    dialogs->answer_next(ui::kYes);
    ui::drive::click(w.button("删除歌"));
    // The delete runs on a worker, so the test waits for the file to vanish before checking the
    // rows.
    EXPECT_TRUE(wait_for([&] { return !exists(("謀略.mp3"_gbk).gbk()); }));
    EXPECT_EQ(rows(w, "超级列表框4"),
              (Rows{{"ABC.mp3"_gbk, {}, {}}, {"真诚.mp3"_gbk, "邓丽君"_gbk, "Album"_gbk}}));
    EXPECT_TRUE(wait_for([&] { return catalogue() == "√ABC√真诚"_gbk; })) << catalogue();
  });
}

TEST_F(LocalSongs, ChangesOnSearchResultsRescanTheHiddenFullList) {
  put_song("歌一.mp3", tagged_song("Singer", "Album"));
  put_song("歌二.mp3", tagged_song("Other", "Disc"));
  put_song("x.mp3");
  start();
  inside([&](ui::Window& w) {
    ui::drive::type(w.edit("编辑框6"), "歌"_gbk);
    ui::drive::press_enter(w.edit("编辑框6"));
    ASSERT_TRUE(wait_for([&] { return count(w) == "共找到2首歌曲!"_gbk; }));

    // A new name: the full list holds each file once, under its new name,
    // with the artist only.
    ui::drive::click_row(w.list("超级列表框6"), 0);
    EXPECT_EQ(w.edit("编辑框10").text(), "歌一.mp3"_gbk);
    w.edit("编辑框10").set_text("歌三.mp3"_gbk);
    ui::drive::click(w.button("超级按钮16"));
    EXPECT_EQ(dialogs->last().text, "文件名修改成功!"_gbk);
    // In the results the row is renamed in place, while the hidden full list is rescanned; there
    // the renamed file appears once, with its artist but no album.
    EXPECT_EQ(w.list("超级列表框6").cell(0, 0), "歌三.mp3"_gbk);
    ASSERT_TRUE(wait_for([&] { return count(w) == "服务端共有歌曲:3首歌!"_gbk; }));
    EXPECT_EQ(rows(w, "超级列表框4"),
              (Rows{{"x.mp3"_gbk, {}, {}}, {"歌三.mp3"_gbk, "Singer"_gbk, {}}, {"歌二.mp3"_gbk, "Other"_gbk, {}}}));
    EXPECT_TRUE(w.list("超级列表框6").visible());
    EXPECT_TRUE(wait_for([&] { return catalogue() == "√x√歌三√歌二"_gbk; })) << catalogue();

    // A delete through the popup: the rows left in the results first, then
    // the rescan's own count.
    ui::drive::right_click_row(w.list("超级列表框6"), 1);
    ui::Menu* popup = ui::drive::shown_popup(w);
    ASSERT_TRUE(popup);
    dialogs->answer_next(ui::kYes);
    ui::drive::choose(popup->item("删除选中歌曲"));
    ASSERT_TRUE(wait_for([&] { return !exists("歌二.mp3"); }));
    // The result list drops the deleted row first; the full list's count and rows come later from
    // the rescan.
    EXPECT_EQ(rows(w, "超级列表框6"), (Rows{{"歌三.mp3"_gbk, "Singer"_gbk, "Album"_gbk}}));
    ASSERT_TRUE(wait_for([&] { return count(w) == "服务端共有歌曲:2首歌!"_gbk; }));
    EXPECT_EQ(rows(w, "超级列表框4"), (Rows{{"x.mp3"_gbk, {}, {}}, {"歌三.mp3"_gbk, "Singer"_gbk, {}}}));
    EXPECT_TRUE(wait_for([&] { return catalogue() == "√x√歌三"_gbk; })) << catalogue();
  });
}

TEST_F(LocalSongs, ARightClickWithoutSelectionShowsNoPopup) {
  put_song("a.mp3");
  start();
  inside([&](ui::Window& w) {
    ui::drive::right_click_empty(w.list("超级列表框4"));
    // A right-click on an empty area with nothing selected must show no popup at all.
    EXPECT_EQ(ui::drive::shown_popup(w), nullptr);
  });
}

TEST_F(LocalSongs, AScanStillRunningWhenTheWindowClosesWritesNothing) {
  // 400 tagged files keep the creation scan busy long enough for the window to close while rows
  // are still being added.
  for (int i = 0; i < 400; ++i) put_song("s" + std::to_string(1000 + i) + ".mp3", tagged_song("Singer", "Album"));
  start();
  std::shared_ptr<ui::Window> kept;
  std::shared_ptr<const int> rows_after_close;
  ui::drive::later([&] {
    kept = local_song_window();
    ASSERT_TRUE(kept);
    // The creation scan has just begun; its rows still to come are counted
    // from the close on.
    rows_after_close = ui::drive::count_rows_inserted(kept->list("超级列表框4"));
    ui::drive::close(*kept);
  });
  win().tabs("高级选择夹1").set_current_page(5);
  // The console has its own list and label with the same names; their state before is saved so
  // that late scan results sent to the wrong target would show.
  int console_rows = win().list("超级列表框4").row_count();
  Text console_label = win().label("透明标签1").text();
  ui::drive::click(win().button("超级按钮15"));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->destroyed());
  // Waits 500 ms so that a scan still running has time to post its results before the checks.
  settle(500);
  // Nothing reached the closed window, nor the console's own lists and
  // label of the same names.
  EXPECT_EQ(*rows_after_close, 0);
  EXPECT_EQ(win().list("超级列表框4").row_count(), console_rows);
  EXPECT_EQ(win().label("透明标签1").text(), console_label);
}

}  // namespace
}  // namespace hall::testing
