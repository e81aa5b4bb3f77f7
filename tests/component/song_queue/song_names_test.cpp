// Song names as cafés have them, end to end over the service channel:
// titles whose bytes hold "√" (A1 CC) across two characters or "\" (5C)
// inside one, files whose names on disk are GBK (as unzip leaves the files
// of a Windows archive), and names that would leave the song folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/files.h"
#include "shared/hall_message.h"
#include "tests/component/song_queue/song_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {
namespace {

using SongNames = SongTest;

// 小太阳 D0 A1 | CC AB, 小甜甜, 选题 and 病态: "√" straddles two characters.
// 真誠 ends in D5 5C and 謀略 starts with D6 5C: the byte of "\".
const char* const kHardTitles[] = {"小太阳", "小甜甜", "选题", "病态", "真誠", "謀略"};

std::string received(WireClient& c, int wait_ms = 3000) {
  auto m = c.receive(wait_ms);
  return m ? Text::from_gbk(*m).to_utf8() : std::string("<nothing>");
}

std::string ask(WireClient& c, const char* utf8) {
  EXPECT_TRUE(c.send(Text::from_utf8(utf8).gbk()));
  return received(c);
}

// A file of the song folder whose name on disk is the GBK bytes of `utf8`.
void add_gbk_named_song(const std::filesystem::path& folder, const char* utf8) {
  std::string gbk = (Text::from_utf8(utf8) + ".mp3"_gbk).gbk();
  std::ofstream(folder / "歌曲" / gbk).put('x');
}

TEST_F(SongNames, HardTitlesAreQueuedWholeAndEachPlays) {
  start_console("2");
  for (const char* t : kHardTitles) add_song(t, 5000);
  win().check("选择框2").set_ticked(true);  // hold the queue while it fills
  // Six PCs named alike (one PC has only a few rows in the queue).
  WireClient pcs[6];
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(kHardTitles[i]);
    ASSERT_TRUE(pcs[i].connect(service_port(), "127.0.0.1", ("127.0.0." + std::to_string(i + 2)).c_str()));
    ASSERT_EQ(ask(pcs[i], "机名A01"), i == 0 ? "没有点过" : "点过歌曲");
    ASSERT_EQ(ask(pcs[i], (std::string("点播歌名") + kHardTitles[i] + "√病态√").c_str()), "点播成功");
  }
  WireClient& c = pcs[0];
  ASSERT_EQ(queue().row_count(), 6);
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(queue().cell(row, 1).to_utf8(), kHardTitles[row]);
    EXPECT_EQ(queue().cell(row, 4).to_utf8(), "病态");
  }
  EXPECT_EQ(ask(c, "播放列表"),
            "播放列表√A01号机点播的→“小太阳”√A01号机点播的→“小甜甜”√A01号机点播的→“选题”"
            "√A01号机点播的→“病态”√A01号机点播的→“真誠”√A01号机点播的→“謀略”");

  audio->timeline().restart();
  win().check("选择框2").set_ticked(false);
  play_next_request(server());
  clock->advance(6 * 20000);
  std::string log = heard(false);
  size_t at = 0;
  for (const char* t : kHardTitles) {
    at = log.find(std::string("song open ") + t + "\n", at);
    EXPECT_NE(at, std::string::npos) << t << "\n" << log;
  }
  EXPECT_EQ(queue().row_count(), 0);
}

TEST_F(SongNames, GbkNamedFilesAreListedRequestedAndPlayed) {
  for (auto& e : std::filesystem::directory_iterator(path() / "歌曲"))
    std::filesystem::remove_all(e.path());
  add_gbk_named_song(path(), "真誠");
  add_gbk_named_song(path(), "小太阳");
  std::ofstream(path() / "歌曲" / "月亮.mp3").put('x');
  audio->set_length("真誠.mp3", 200000);
  start_console("2");

  // The catalogue (data.dat, the song list) reads them as GB18030.
  EXPECT_EQ(file_read_all(folder() + "\\edb\\data.dat"_gbk),
            ("√小太阳.mp3√月亮.mp3√真誠.mp3"_gbk).gbk());
  WireClient c;
  ASSERT_TRUE(c.connect(service_port()));
  EXPECT_EQ(ask(c, "歌曲列表"), "歌曲列表√小太阳√月亮√真誠");
  EXPECT_TRUE(file_exists(folder() + "\\歌曲\\真誠.mp3"_gbk));

  ASSERT_EQ(ask(c, "机名A01"), "没有点过");
  audio->timeline().restart();
  ASSERT_EQ(ask(c, "点播歌名真誠√√"), "点播成功");
  finish_announcements();
  EXPECT_EQ(received(c), "您的歌曲");
  EXPECT_NE(heard(false).find("song open 真誠\nsong play 0\n"), std::string::npos) << heard(false);
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  EXPECT_EQ(caption(), "正在播放来自A01号机点播的“真誠”");
}

TEST_F(SongNames, IdlePlayDrawsAGbkNamedFileOfTheLibrary) {
  for (auto& e : std::filesystem::directory_iterator(path() / "歌曲"))
    std::filesystem::remove_all(e.path());
  add_gbk_named_song(path(), "謀略");
  audio->set_length("謀略.mp3", 3000);
  start_console("2", "1", "2");
  clock->advance(2000);
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  EXPECT_EQ(caption(), "无人点歌服务端随机播放:謀略.mp3");
}

TEST_F(SongNames, NamesWithAFolderPartOrAControlByteAreRefusedAndQueueNothing) {
  start_console("2");
  // An upload the staff have not reviewed, and a file outside the program.
  std::ofstream(path() / "上传歌曲" / "unreviewed.mp3").put('x');
  audio->set_length("unreviewed.mp3", 60000);
  const char* const names[] = {
      "..\\上传歌曲\\unreviewed",
      "../上传歌曲/unreviewed",
      "..\\..\\..\\tmp\\x",
      "/tmp/x",
      "C:x",
      "歌曲\\月亮",
      "..",
      ".",
      "a\tb",
      "a\x01"
      "b",
      "a\x7f",
      "真誠\\..\\..\\上传歌曲\\unreviewed",
  };
  WireClient c;
  ASSERT_TRUE(c.connect(service_port()));
  ASSERT_EQ(ask(c, "机名A01"), "没有点过");
  audio->timeline().restart();
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ask(c, (std::string("点播歌名") + name + "√√").c_str()), "不许点歌");
  }
  EXPECT_EQ(queue().row_count(), 0);
  EXPECT_FALSE(c.receive(300).has_value());
  EXPECT_EQ(heard(), "");
  EXPECT_EQ(song().media_state(), kMediaClosed);
  // A name whose trail byte is 5C is a bare name.
  add_song("真誠", 60000);
  EXPECT_EQ(ask(c, "点播歌名真誠√√"), "点播成功");
}

TEST_F(SongNames, IdleListPathsWithHardTitlesAreReadWhole) {
  for (const char* t : kHardTitles) add_song(t, 3000);
  Text list;
  for (const char* t : kHardTitles)
    list += "√"_gbk + folder() + "\\歌曲\\"_gbk + Text::from_utf8(t) + ".mp3"_gbk;
  file_write_all(folder() + "\\edb\\edb.dat"_gbk, list.gbk());
  start_console("2", "1", "1");
  ui::ListView& idle = win().list("超级列表框5");
  ASSERT_EQ(idle.row_count(), 6);
  for (int row = 0; row < 6; ++row)
    EXPECT_EQ(idle.cell(row, 0),
              folder() + "\\歌曲\\"_gbk + Text::from_utf8(kHardTitles[row]) + ".mp3"_gbk);
  EXPECT_EQ(win().label("透明标签72").text(), "共有6歌曲"_gbk);
  win().combo("组合框2").set_current(1);
  clock->advance(1000);
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

}  // namespace
}  // namespace hall::testing
