// A staff call from a client over the service channel while a song plays:
// the answer, then the announcement, then the song again.
#include <gtest/gtest.h>

#include "tests/component/voice_announcements/voice_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {
namespace {

using StaffCallRoad = VoiceTest;

std::string ask(WireClient& c, const char* message) {
  EXPECT_TRUE(c.send(Text::from_utf8(message).gbk()));
  auto reply = c.receive(3000);
  return reply ? Text::from_gbk(*reply).to_utf8() : std::string("<no answer>");
}

TEST_F(StaffCallRoad, CallWhileASongPlaysIsAnsweredAnnouncedAndTheSongGoesOn) {
  start_with_plan("2");
  play_song(4000);
  WireClient bell;
  ASSERT_TRUE(bell.connect(service_port()));
  ASSERT_EQ(ask(bell, "呼叫机名pc7"), "可以呼叫");
  EXPECT_EQ(ask(bell, "呼叫网管"), "呼叫成功");
  // The answer left before the first clip: the whole announcement follows
  // it in the same handler, and nothing arrives after it.
  EXPECT_EQ(heard(),
            "t=0 volume 13107\n"
            "t=0 song pause 4000\n"
            "t=0 clip 工作人员请注意\n"
            "t=1500 clip 7\n"
            "t=1900 clip 需要网管帮助\n"
            "t=3900 song resume 4000\n"
            "t=3900 volume 32767\n");
  EXPECT_EQ(song().media_state(), kMediaPlaying);
  EXPECT_FALSE(bell.receive(200));
  EXPECT_EQ(win().list("超级列表框2").cell(0, 3), "呼叫网管"_gbk);
}

}  // namespace
}  // namespace hall::testing
