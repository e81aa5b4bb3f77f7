// The two volume sliders, the level they give, and the scheme radios.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/ui/testing/ui_driver.h"
#include "server/voice/scheme_radios.h"
#include "server/voice/voice.h"
#include "server/voice/volume.h"
#include "tests/component/voice_announcements/voice_fixture.h"

namespace hall::testing {
namespace {

// The cases pin down the truncation. 65535*33 = 2162655, and /100 gives 21626.55, kept as 21626.
// 65535*50/100 = 32767.5 gives 32767, the fixture's song level. Position 1 gives 655.
TEST(SliderLevel, IsBaseTimesPositionOverHundredTruncated) {
  struct Case {
    int base, position, level;
  } cases[] = {{65535, 0, 0},     {65535, 1, 655},    {65535, 33, 21626},
               {65535, 50, 32767}, {65535, 100, 65535}, {1000, 7, 70}};
  // Printing the position tells failing cases apart, since every failure in the loop reports this
  // same line.
  for (const Case& c : cases) EXPECT_EQ(slider_level(c.base, c.position), c.level) << c.position;
}

using VolumeSettings = VoiceTest;

// The fixture's dt=50 and hj=20 reach the sliders as positions. Start-up writes no volume to the
// timeline and shows no dialog.
TEST_F(VolumeSettings, StartUpLoadsTheSlidersAndSetsNoLevel) {
  start_with_plan("1");
  EXPECT_EQ(win().slider("滑块条2").position(), 50);
  EXPECT_EQ(win().slider("滑块条3").position(), 20);
  // This base is the one slider_level scales, so position 40 later gives 65535*40/100 = 26214.
  EXPECT_EQ(server().g.volume_base_level, 65535);
  EXPECT_EQ(heard().find("volume"), std::string::npos);
  EXPECT_TRUE(dialogs->boxes().empty());
}

// A missing or non-numeric value gives 0; the slider keeps it at its least
// position, 1, so the level is a hundredth of the base.
TEST_F(VolumeSettings, MissingValueLeavesTheSliderAtItsLeastPosition) {
  // An empty value and a word both read as 0, which the slider raises to 1. Each apply then gives
  // 65535*1/100 = 655.35, truncated to 655.
  set_config("shengyin", "dt", ""_gbk);
  set_config("shengyin", "hj", "loud"_gbk);
  start();
  EXPECT_EQ(win().slider("滑块条2").position(), 1);
  EXPECT_EQ(win().slider("滑块条3").position(), 1);
  apply_song_volume(server());
  apply_call_volume(server());
  // text(false) gives the lines without their t= stamps, one line for each apply call.
  EXPECT_EQ(audio->timeline().text(false), "volume 655\nvolume 655\n");
}

// No start_with_plan here, so the default config is used. The single warning has style 48. The
// base level is still set, and the ticked radio shows that the steps after the failure ran.
TEST_F(VolumeSettings, FailedVolumeControlWarnsAndStartUpGoesOn) {
  audio->set_output_ok(false);
  start();
  ASSERT_FALSE(program_ended);
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "系统音量控制打开失败,您将无法控制软件音量!"_gbk);
  EXPECT_EQ(dialogs->last().style, 48);
  EXPECT_EQ(dialogs->last().title, "打开失败!"_gbk);
  EXPECT_FALSE(server().volume_opened);
  EXPECT_EQ(server().g.volume_base_level, 65535);
  EXPECT_TRUE(win().radio("单选框1").ticked());  // later steps ran
}

// The song level changes at once only while a song plays or is paused.
TEST_F(VolumeSettings, SongSliderSavesAndAppliesOnlyWhileASongIsOn) {
  start_with_plan("1");
  ui::Slider& slider = win().slider("滑块条2");

  // With nothing open the move is only saved, so heard() stays empty.
  ui::drive::move_slider(slider, 80);  // nothing open
  ui::drive::settle();
  EXPECT_EQ(config("shengyin", "dt"), "80"_gbk);
  EXPECT_EQ(heard(), "");

  play_song();
  ui::drive::move_slider(slider, 40);  // playing
  ui::drive::settle();
  EXPECT_EQ(config("shengyin", "dt"), "40"_gbk);
  // 65535*40/100 = 26214.
  EXPECT_EQ(audio->timeline().text(false), "volume 26214\n");

  song().media_pause();
  // Restarting the timeline drops the earlier line, so the next check sees only the paused move.
  audio->timeline().restart();
  ui::drive::move_slider(slider, 100);  // paused
  ui::drive::settle();
  EXPECT_EQ(audio->timeline().text(false), "volume 65535\n");

  // Starting at 300000, the song's full length, leaves it stopped. A stopped song counts as not
  // on, so the move is saved and no level is written.
  song().media_play(300000);  // played from its end: ended
  ASSERT_EQ(song().media_state(), kMediaStopped);
  audio->timeline().restart();
  ui::drive::move_slider(slider, 10);
  ui::drive::settle();
  EXPECT_EQ(config("shengyin", "dt"), "10"_gbk);
  EXPECT_EQ(heard(), "");
}

// Even while a song plays, moving the call slider only saves the value. The new level is written
// only by apply_call_volume, which gives 65535 at position 100.
TEST_F(VolumeSettings, CallSliderOnlySavesTillTheNextAnnouncement) {
  start_with_plan("2");
  play_song();
  ui::drive::move_slider(win().slider("滑块条3"), 100);
  ui::drive::settle();
  EXPECT_EQ(config("shengyin", "hj"), "100"_gbk);
  EXPECT_EQ(heard(), "");
  apply_call_volume(server());
  EXPECT_EQ(audio->timeline().text(false), "volume 65535\n");
}

using SchemeRadios = VoiceTest;

// Each pass starts a server with the plan and checks that only the matching 单选框 is ticked and that
// scheme_in_force gives the same number. server_.reset() lets the next pass start a fresh server.
TEST_F(SchemeRadios, StartUpTicksTheStoredScheme) {
  for (const char* plan : {"1", "2", "3"}) {
    start_with_plan(plan);
    // "2"[0] - '0' gives 2.
    int stored = plan[0] - '0';
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(win().radio("单选框" + std::to_string(i)).ticked(), i == stored) << plan;
    EXPECT_EQ(static_cast<int>(scheme_in_force(server())), stored);
    server_.reset();
  }
}

// A click changes the scheme in force at once but leaves the stored plan at "1". Clicking the
// radio that is already ticked keeps it ticked and leaves the others clear.
TEST_F(SchemeRadios, ClickTicksOneAndSavesNothing) {
  start_with_plan("1");
  ui::drive::click(win().radio("单选框2"));
  ui::drive::settle();
  EXPECT_FALSE(win().radio("单选框1").ticked());
  EXPECT_TRUE(win().radio("单选框2").ticked());
  EXPECT_FALSE(win().radio("单选框3").ticked());
  EXPECT_EQ(scheme_in_force(server()), AnnouncementScheme::as_number);

  ui::drive::click(win().radio("单选框2"));  // already ticked
  ui::drive::settle();
  EXPECT_TRUE(win().radio("单选框2").ticked());
  EXPECT_FALSE(win().radio("单选框1").ticked());
  EXPECT_FALSE(win().radio("单选框3").ticked());

  EXPECT_EQ(config("config", "plan"), "1"_gbk);
}

// Reads the file whole in binary, so any "\r" stays in place, and [^\n]* also removes a "\r"
// before the newline. Every plan= line that ends in a newline is removed, so the key is absent
// rather than empty.
void remove_plan_line(const std::filesystem::path& ini) {
  std::ifstream in(ini, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  in.close();
  std::string text = std::regex_replace(all.str(), std::regex("plan=[^\\n]*\\n"), "");
  std::ofstream(ini, std::ios::binary) << text;
}

// The values cover out of range on both sides (4 and 0), empty, non-numeric and absent; each must
// end start-up with one style-16 box. The flag and the dialogs are reset first because the
// previous pass set them.
TEST_F(SchemeRadios, BadPlanEndsTheProgramAtStartUp) {
  for (const char* plan : {"4", "0", "", "x", "missing"}) {
    program_ended = false;
    dialogs->clear();
    if (std::string(plan) == "missing")
      remove_plan_line(path() / "config.ini");
    else
      set_config("config", "plan", Text::from_gbk(plan));
    // A missing key reads back as an empty Text, the same as an empty value.
    ASSERT_EQ(config("config", "plan"), std::string(plan) == "missing" ? Text{} : Text::from_gbk(plan));
    start();
    EXPECT_TRUE(program_ended) << plan;
    ASSERT_EQ(dialogs->boxes().size(), 1u) << plan;
    EXPECT_EQ(dialogs->last().text, "读取配置文件出错!"_gbk);
    EXPECT_EQ(dialogs->last().style, 16);
    EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
    server_.reset();
  }
}

}  // namespace
}  // namespace hall::testing
