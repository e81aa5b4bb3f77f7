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

class LocalSongs : public SongFolderTest {
 protected:
  // Opens the window by `opener`, waits for its scan, runs `body` inside the
  // modal window and closes it (also when an assertion stops the body).
  void inside(const std::function<void(ui::Window&)>& body, const std::function<void()>& opener = {}) {
    bool ran = false;
    ui::drive::later([&] {
      auto w = local_song_window();
      ASSERT_TRUE(w);
      struct Closer {
        ui::Window& w;
        ~Closer() { if (!w.destroyed()) ui::drive::close(w); }
      } closer{*w};
      ASSERT_TRUE(wait_for([&] { return !w->label("透明标签1").text().empty(); }));
      ran = true;
      body(*w);
    });
    if (opener) opener();
    else {
      win().tabs("高级选择夹1").set_current_page(5);
      ui::drive::click(win().button("超级按钮15"));
    }
    EXPECT_TRUE(ran);
    EXPECT_FALSE(local_song_window());
  }
  static Rows rows(ui::Window& w, const char* list) {
    Rows r;
    ui::ListView& l = w.list(list);
    for (int i = 0; i < l.row_count(); ++i) r.push_back({l.cell(i, 0), l.cell(i, 1), l.cell(i, 2)});
    return r;
  }
  static Text count(ui::Window& w) { return w.label("透明标签1").text(); }
  bool exists(const std::string& name) { return std::filesystem::exists(songs() / name); }
  Text catalogue() { return win().edit("编辑框1").text(); }
  int page() { return win().tabs("高级选择夹1").current_page(); }
};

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
    dialogs->answer_next(ui::kNo);
    ui::drive::click(w.button("删除歌"));
    EXPECT_EQ(dialogs->last().text, "您确定要删除这2歌曲?\r\n\r\na.mp3\r\nc.mp3\r\n"_gbk);
    EXPECT_EQ(dialogs->last().title, "确定?"_gbk);
    EXPECT_EQ(dialogs->last().style, ui::kQuestionBox);
    EXPECT_TRUE(exists("a.mp3") && exists("c.mp3"));
    EXPECT_EQ(list.row_count(), 3);
    EXPECT_EQ(page(), 5);  // no refresh ran

    dialogs->answer_next(ui::kYes);
    ui::drive::click(w.button("删除歌"));
    EXPECT_FALSE(exists("a.mp3"));
    EXPECT_FALSE(exists("c.mp3"));
    EXPECT_TRUE(exists("b.mp3"));
    EXPECT_EQ(rows(w, "超级列表框4"), (Rows{{"b.mp3"_gbk, {}, {}}}));
    EXPECT_EQ(count(w), "服务端共有1首歌曲!"_gbk);
    EXPECT_EQ(w.edit("编辑框16").text(), Text());
    // The refresh ran: page 0 and the catalogue songdesk gets.
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(catalogue(), "√b"_gbk);
  });
}

}  // namespace
}  // namespace hall::testing
