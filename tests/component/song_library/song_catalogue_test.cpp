// data.dat, the catalogue text the service channel sends, the song folder
// path and the announcement-file combos.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/songs/song_library.h"
#include "server/songs/song_service.h"
#include "song_folder_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {
namespace {

class SongCatalogue : public SongFolderTest {
 protected:
  Text data_dat() { return Text::from_gbk(read_file(path() / "edb" / "data.dat")); }
};

TEST_F(SongCatalogue, EveryMp3OfTheFolderInSearchOrder) {
  put_song("a.mp3");
  put_song("B.MP3");
  put_song("x.mp3.mp3");
  put_song("歌一.mp3");
  put_song("notes.txt");
  put_song("cover.jpg");
  std::filesystem::create_directory(songs() / "sub.mp3");
  put_song("sub.mp3/deep.mp3");
  start();

  // The platform's search order: byte order of the names.
  EXPECT_EQ(data_dat(), "√B.MP3√a.mp3√x.mp3.mp3√歌一.mp3"_gbk);
  EXPECT_EQ(win().edit("编辑框1").text(), "√B√a√x.mp3√歌一"_gbk);
  EXPECT_EQ(server().g.song_folder_path, folder() + "\\歌曲\\"_gbk);
  EXPECT_FALSE(win().button("超级按钮28").disabled());

  WireClient c;
  ASSERT_TRUE(c.connect(service_port()));
  ASSERT_TRUE(c.send("歌曲列表"_gbk.gbk()));
  auto reply = c.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(Text::from_gbk(*reply), "歌曲列表√B√a√x.mp3√歌一"_gbk);
}

TEST_F(SongCatalogue, EmptyOrMissingFolderGivesAnEmptyCatalogue) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing folder" : "empty folder");
    if (missing) std::filesystem::remove_all(songs());
    // A stale catalogue from an earlier run is replaced.
    write_file(path() / "edb" / "data.dat", "√old.mp3");
    start();
    EXPECT_EQ(data_dat(), Text());
    EXPECT_EQ(win().edit("编辑框1").text(), Text());
    WireClient c;
    ASSERT_TRUE(c.connect(service_port()));
    ASSERT_TRUE(c.send("歌曲列表"_gbk.gbk()));
    auto reply = c.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(Text::from_gbk(*reply), "歌曲列表"_gbk);
    server_.reset();
  }
}

TEST_F(SongCatalogue, ATickInAFileNameSplitsTheName) {
  put_song("a√b.mp3");
  start();
  EXPECT_EQ(data_dat(), "√a√b.mp3"_gbk);
  EXPECT_EQ(win().edit("编辑框1").text(), "√a√b"_gbk);
}

// The program reads the song folder ahead of start-up's catalogue build; a
// song added or removed after that read is in the catalogue all the same.
TEST_F(SongCatalogue, AFolderReadAheadAndChangedSinceIsReadAgain) {
  put_song("a.mp3");
  put_song("b.mp3");
  // A folder changed a moment ago is not read ahead: let it settle first.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  read_song_catalogue_ahead();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // read by now
  put_song("c.mp3");
  std::filesystem::remove(songs() / "a.mp3");
  start();
  EXPECT_EQ(data_dat(), "√b.mp3√c.mp3"_gbk);
  EXPECT_EQ(win().edit("编辑框1").text(), "√b√c"_gbk);
}

TEST(SongNames, LoseOnlyTheirFinalMp3) {
  struct Case {
    const char* file;
    const char* song;
  } cases[] = {{"Song.MP3", "Song"}, {"x.mp3.mp3", "x.mp3"}, {"a.Mp3", "a"},
               {"mp3", "mp3"},       {".mp3", ""},          {"歌.mp3", "歌"}};
  for (const Case& c : cases) EXPECT_EQ(song_name_of(Text::from_utf8(c.file)), Text::from_utf8(c.song)) << c.file;
}

// The shipped announcement folder holds eight files.
TEST_F(SongCatalogue, AnnouncementCombosHoldTheWavFilesWithTheSecondCurrent) {
  write_file(path() / "sound" / "定时播音" / "readme.txt", "x");
  write_file(path() / "sound" / "定时播音" / "Upper.WAV", "x");
  start();
  for (const char* name : {"组合框6", "组合框7"}) {
    SCOPED_TRACE(name);
    ui::ComboBox& combo = win().combo(name);
    ASSERT_EQ(combo.count(), 9);
    EXPECT_EQ(combo.item_text(0), "Upper"_gbk);  // ASCII sorts first
    EXPECT_EQ(combo.current(), 1);
    for (int i = 0; i < combo.count(); ++i)
      EXPECT_EQ(text_find(combo.item_text(i), ".wav"_gbk), 0u) << combo.item_text(i);
  }
  EXPECT_EQ(win().combo("组合框6").item_text(1), win().combo("组合框7").item_text(1));
  // A refresh does not add the files again.
  for (int i = 0; i < 2; ++i) {
    ui::drive::click(win().button("超级按钮28"));
    ASSERT_TRUE(refreshed(0));
  }
  EXPECT_EQ(win().combo("组合框6").count(), 9);
  EXPECT_EQ(win().combo("组合框7").count(), 9);
  EXPECT_EQ(win().combo("组合框7").current(), 1);
}

TEST_F(SongCatalogue, OneOrNoAnnouncementFileLeavesNoCurrentItem) {
  std::filesystem::path sounds = path() / "sound" / "定时播音";
  std::filesystem::remove_all(sounds);
  std::filesystem::create_directory(sounds);
  write_file(sounds / "only.wav", "x");
  start();
  EXPECT_EQ(win().combo("组合框6").count(), 1);
  EXPECT_EQ(win().combo("组合框6").current(), -1);
  EXPECT_EQ(win().combo("组合框7").current(), -1);

  std::filesystem::remove_all(sounds);
  ui::drive::click(win().button("超级按钮28"));
  ASSERT_TRUE(refreshed(0));
  EXPECT_EQ(win().combo("组合框6").count(), 0);
  EXPECT_EQ(win().combo("组合框7").count(), 0);
  EXPECT_EQ(win().combo("组合框6").current(), -1);
}

TEST_F(SongCatalogue, RefreshRebuildsFromTheFolderAndShowsTheLibraryPage) {
  put_song("old.mp3");
  start();
  ASSERT_TRUE(wait_for([&] { return win().list("超级列表框10").row_count() == 1; }));
  std::filesystem::remove(songs() / "old.mp3");
  put_song("new.mp3", tagged_song("Singer"));
  win().tabs("高级选择夹1").set_current_page(5);

  ui::drive::click(win().button("超级按钮28"));
  // The page at once; the catalogue and the library list once read.
  EXPECT_EQ(win().tabs("高级选择夹1").current_page(), 0);
  EXPECT_TRUE(win().button("超级按钮28").disabled());
  ASSERT_TRUE(refreshed(1));
  EXPECT_EQ(data_dat(), "√new.mp3"_gbk);
  EXPECT_EQ(win().edit("编辑框1").text(), "√new"_gbk);
  EXPECT_FALSE(win().button("超级按钮28").disabled());
  ui::ListView& library = win().list("超级列表框10");
  ASSERT_EQ(library.row_count(), 1);
  EXPECT_EQ(library.cell(0, 0), "new"_gbk);
  EXPECT_EQ(library.cell(0, 1), "Singer"_gbk);
  // The song folder keeps a single final backslash.
  EXPECT_EQ(server().g.song_folder_path, folder() + "\\歌曲\\"_gbk);

  // The menu item does the same.
  put_song("third.mp3");
  ui::drive::choose(win().menu("本地歌曲").item("刷新歌曲列表"));
  ASSERT_TRUE(refreshed(2));
  EXPECT_EQ(win().edit("编辑框1").text(), "√new√third"_gbk);
  EXPECT_EQ(library.row_count(), 2);
}

}  // namespace
}  // namespace hall::testing
