// Announcement files on 媒体播放2: the song paused, the call volume while
// the file plays, and 时钟10 giving the song back at the song volume.
#include <gtest/gtest.h>

#include "server/voice/voice.h"
#include "tests/component/prompts/prompts_fixture.h"

namespace hall::testing {
namespace {

using AnnouncementFiles = PromptTest;

// Each pass plays a fresh song for 1200 ms before the click. The pause and resume lines therefore
// carry the same position. The volumes are the fixture's call level 13107 while the file sounds
// and the song level 32767 afterwards. The file end at t=3000 follows from the fixture's 3 s
// length.
TEST_F(AnnouncementFiles, EachFixedButtonPausesTheSongPlaysItsFileAndResumes) {
  const std::pair<const char*, const char*> buttons[] = {
      {"超级按钮13", "促销网吧商品"}, {"超级按钮10", "请网管到服务台"},
      {"超级按钮9", "请主管到服务台"}, {"超级按钮12", "请清洁工到服务台"},
      {"超级按钮14", "向工作人员问好"}};
  start_console();
  for (auto& [button, file] : buttons) {
    play_song();
    int64_t at = song().media_position();
    ui::drive::click(win().button(button));
    EXPECT_TRUE(server().timer("时钟10").running()) << button;
    EXPECT_EQ(audio->level(), kCallLevel) << button;
    // 4 s covers the 3 s file and the 时钟10 tick that hands the song back, after which that timer
    // must have stopped.
    clock->advance(4000);
    std::string f = file;
    std::string pos = std::to_string(at);
    EXPECT_EQ(heard(),
              "t=0 song pause " + pos + "\n"
              "t=0 volume 13107\n"
              "t=0 file open " + f + "\n"
              "t=0 file play 0\n"
              "t=3000 file end\n"
              "t=3000 song resume " + pos + "\n"   // the first tick after the end
              "t=3000 file close\n"
              "t=3000 volume 32767\n")
        << button;
    EXPECT_FALSE(server().timer("时钟10").running());
    EXPECT_EQ(song().media_state(), kMediaPlaying);
    // Closing the song lets the next pass open it and play it from the start again.
    song().media_close();
  }
}

// Trace: the first file opens at 0, and the second replaces it at 1500. Lasting 3000 ms, the
// second ends at 4500. The song, paused at 1200, is still paused at 3500 and plays again by 5500.
TEST_F(AnnouncementFiles, ASecondButtonStopsTheFirstFileAndTheSongWaitsForTheSecond) {
  start_console();
  play_song();
  ui::drive::click(win().button("超级按钮13"));
  clock->advance(1500);
  ui::drive::click(win().button("超级按钮10"));
  clock->advance(2000);
  EXPECT_EQ(song().media_state(), kMediaPaused);  // the second file still plays
  clock->advance(2000);
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  std::string h = heard();
  EXPECT_NE(h.find("t=1500 file close\nt=1500 volume 13107\nt=1500 file open 请网管到服务台"), std::string::npos) << h;
  EXPECT_NE(h.find("t=4500 file end\nt=4500 song resume 1200"), std::string::npos) << h;
}

TEST_F(AnnouncementFiles, AScheduledPromptTakesThePlayerOverWithoutClosingItFirst) {
  start_console();
  play_song();
  ui::drive::click(win().button("超级按钮14"));
  clock->advance(1000);
  // The restart makes t=0 the moment of the scheduled prompt, so only its own steps are heard. No
  // song pause appears because the button had already paused the song.
  audio->timeline().restart();
  server().g.scheduled_prompt_name = "打烊提醒"_gbk;
  play_scheduled_prompt(server());
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 file close\n"  // by the open, after the volume: no close first
            "t=0 file open 打烊提醒\n"
            "t=0 file play 0\n");
  // The scheduled file's 3 s run out inside this advance, and the song plays again.
  clock->advance(3000);
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

// With no song open nothing is paused or resumed, so no song line is heard, yet the volume still
// returns to the song level.
TEST_F(AnnouncementFiles, WithoutASongTheFileEndsAtTheSongVolumeAndNothingStarts) {
  start_console();
  ui::drive::click(win().button("超级按钮9"));
  clock->advance(4000);
  EXPECT_EQ(song().media_state(), kMediaClosed);
  EXPECT_EQ(audio->level(), kSongLevel);
  EXPECT_EQ(heard().find("song"), std::string::npos);
}

// The file ends with the song playing even though the console had paused it before the click.
TEST_F(AnnouncementFiles, ASongPausedByTheConsolePlaysAgainAfterTheFile) {
  start_console();
  play_song();
  song().media_pause();
  ui::drive::click(win().button("超级按钮12"));
  clock->advance(4000);
  EXPECT_EQ(song().media_state(), kMediaPlaying);
}

// Both buttons must still pause the song and hand it back within one second, at the song level,
// with 时钟10 stopped. 超级按钮4 runs with 组合框6 left without a current item; 超级按钮8 runs with 禁止吸烟提醒
// given a length of -1 and picked in 组合框7.
TEST_F(AnnouncementFiles, MissingFileOrEmptyPreviewRecoversWithinASecond) {
  start_console();
  win().combo("组合框6").set_current(-1);  // no current item: empty name
  for (const char* button : {"超级按钮4", "超级按钮8"}) {
    play_song();
    if (std::string(button) == "超级按钮8") audio->set_length("禁止吸烟提醒", -1);
    if (std::string(button) == "超级按钮8") pick("组合框7", "禁止吸烟提醒");
    ui::drive::click(win().button(button));
    EXPECT_EQ(song().media_state(), kMediaPaused) << button;
    clock->advance(1000);
    EXPECT_EQ(song().media_state(), kMediaPlaying) << button;
    EXPECT_EQ(audio->level(), kSongLevel) << button;
    EXPECT_FALSE(server().timer("时钟10").running()) << button;
    song().media_close();
  }
}

// 超级按钮4 plays 组合框6's item and 超级按钮8 plays 组合框7's item, as the two opens at t=0 and t=500 show.
TEST_F(AnnouncementFiles, PreviewPlaysTheChosenPromptFile) {
  start_console();
  pick("组合框6", "保管财物提醒");
  ui::drive::click(win().button("超级按钮4"));
  pick("组合框7", "禁止吸烟提醒");
  clock->advance(500);
  ui::drive::click(win().button("超级按钮8"));
  std::string h = heard();
  EXPECT_NE(h.find("t=0 file open 保管财物提醒"), std::string::npos) << h;
  EXPECT_NE(h.find("t=500 file open 禁止吸烟提醒"), std::string::npos) << h;
}

}  // namespace
}  // namespace hall::testing
