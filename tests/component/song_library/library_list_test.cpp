// The library list of the console's first page: the start-up scan on a
// worker thread, and the search into the results list.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/testing/ui_driver.h"
#include "server/songs/song_library.h"
#include "song_folder_fixture.h"
#include "tests/support/program_folder.h"

namespace hall::testing {
namespace {

class LibraryList : public SongFolderTest {
 protected:
  ui::ListView& library() { return win().list("超级列表框10"); }
  ui::ListView& results() { return win().list("超级列表框11"); }

  void start_and_scan(int rows) {
    start();
    ASSERT_TRUE(wait_for([&] { return library().row_count() == rows; }));
    settle(50);  // nothing more comes
    ASSERT_EQ(library().row_count(), rows);
  }

  // A search runs on a worker: wait until it has replaced the marker row
  // with its results and given the button back.
  void search(const Text& text, bool by_enter) {
    win().edit("编辑框21").set_text(text);
    results().clear();
    results().append_row("marker"_gbk);
    if (by_enter) {
      ui::drive::press_enter(win().edit("编辑框21"));
    } else {
      ui::drive::click(win().button("超级按钮23"));
    }
    ASSERT_TRUE(wait_for([&] {
      return results().cell(0, 0) != "marker"_gbk && !win().button("超级按钮23").disabled();
    }));
    settle(20);
  }

  std::vector<Text> titles(ui::ListView& list) {
    std::vector<Text> t;
    for (int r = 0; r < list.row_count(); ++r) t.push_back(list.cell(r, 0));
    return t;
  }
};

TEST_F(LibraryList, StartUpScanListsEverySongWithItsArtist) {
  for (const auto& demo : std::filesystem::directory_iterator(source_root() / "assets" / "demo" / "歌曲"))
    std::filesystem::copy_file(demo.path(), songs() / demo.path().filename());
  put_song("Song.MP3", tagged_song("  Singer"));
  put_song("x.mp3.mp3", Bytes(100, 'x'));  // too short for a tag
  put_song("untagged.mp3", Bytes(4000, 'x'));
  put_song("lyrics.txt", tagged_song("Nobody"));
  start_and_scan(6);

  EXPECT_TRUE(library().visible());
  EXPECT_FALSE(results().visible());
  struct Row {
    const char* title;
    const char* artist;
  } expected[] = {{"Song", "Singer"}, {"untagged", ""}, {"x.mp3", ""},
                  // The demo songs, named in Chinese, sort after ASCII.
                  {"两只老虎", "儿歌"}, {"小星星", "儿歌"}, {"欢乐颂", "贝多芬"}};
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(cell("超级列表框10", r, 0), Text::from_utf8(expected[r].title)) << r;
    EXPECT_EQ(cell("超级列表框10", r, 1), Text::from_utf8(expected[r].artist)) << r;
  }
}

TEST_F(LibraryList, MissingSongFolderLeavesTheListEmpty) {
  std::filesystem::remove_all(songs());
  start();
  settle(100);
  EXPECT_EQ(library().row_count(), 0);
  EXPECT_TRUE(library().visible());
}

TEST_F(LibraryList, SearchShowsTheMatchingRowsOfTheFullList) {
  put_song("我爱你.mp3", tagged_song("歌手甲"_gbk.gbk()));
  put_song("你好.mp3", tagged_song("歌手乙"_gbk.gbk()));
  put_song("ABC.mp3", tagged_song("Band"));
  put_song("abcd.mp3");
  start_and_scan(4);

  struct Case {
    const char* text;
    bool by_enter;
    std::vector<Text> found;
  } cases[] = {
      {"爱", true, {"我爱你"_gbk}},
      {"abc", false, {"abcd"_gbk}},  // case counts
      {"ABC", true, {"ABC"_gbk}},
      {"你", false, {"你好"_gbk, "我爱你"_gbk}},
      {"none", true, {}},
      // The full list again after a search that found nothing.
      {"", false, {"ABC"_gbk, "abcd"_gbk, "你好"_gbk, "我爱你"_gbk}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    search(Text::from_utf8(c.text), c.by_enter);
    EXPECT_EQ(titles(results()), c.found);
    EXPECT_TRUE(results().visible());
    EXPECT_FALSE(library().visible());
    EXPECT_EQ(library().row_count(), 4);
  }
  search("爱"_gbk, false);
  ASSERT_EQ(results().row_count(), 1);
  EXPECT_EQ(results().cell(0, 1), "歌手甲"_gbk);
}

TEST_F(LibraryList, OtherKeysStartNoSearch) {
  put_song("a.mp3");
  start_and_scan(1);
  ui::drive::press_key(win().edit("编辑框21"), 0x41);  // Qt::Key_A
  settle(100);
  EXPECT_FALSE(results().visible());
  EXPECT_TRUE(library().visible());
}

TEST_F(LibraryList, SearchOnAnEmptyLibraryShowsAnEmptyResultsList) {
  start();
  settle(50);
  search("a"_gbk, true);
  EXPECT_EQ(results().row_count(), 0);
  EXPECT_TRUE(results().visible());
}

TEST_F(LibraryList, RefreshShowsTheFullListAgain) {
  put_song("a.mp3");
  put_song("b.mp3");
  start_and_scan(2);
  search("a"_gbk, true);
  ASSERT_EQ(results().row_count(), 1);
  ui::drive::click(win().button("超级按钮28"));
  ASSERT_TRUE(refreshed(2));
  EXPECT_TRUE(library().visible());
  EXPECT_FALSE(results().visible());
  EXPECT_EQ(results().row_count(), 0);
  EXPECT_EQ(library().row_count(), 2);
}

TEST(GbkContains, MatchesWholeCharactersOnly) {
  struct Case {
    Text hay, needle;
    bool found;
  } cases[] = {
      {"我爱你"_gbk, "爱"_gbk, true},
      {"你好"_gbk, "爱"_gbk, false},
      {"ABC"_gbk, "abc"_gbk, false},
      {"abc"_gbk, ""_gbk, true},
      {""_gbk, "a"_gbk, false},
      {"a"_gbk, "ab"_gbk, false},
      // 啊 is B0 A1 and 八 is B0 CB: "A1 B0" sits across the two characters.
      {"啊八"_gbk, Text::from_gbk("\xA1\xB0"), false},
      {"x啊"_gbk, "啊"_gbk, true},
  };
  for (const Case& c : cases) EXPECT_EQ(gbk_contains(c.hay, c.needle), c.found) << c.hay << " / " << c.needle;
}

}  // namespace
}  // namespace hall::testing
