/*
 * Starts the console from the default program folder and checks two outcomes: it serves the title
 * over the wire, or a bad scheme value ends start-up with its message and no service port.
 */
#include <gtest/gtest.h>

#include "tests/support/console/console_fixture.h"
#include "tests/support/console/wire_client.h"
#include "shared/hall_message.h"

namespace hall::testing {
namespace {

using StartupSmoke = ConsoleTest;

TEST_F(StartupSmoke, DefaultFolderStartsAndServesTheTitle) {
  set_config("bt", "bt", "网吧标题"_gbk);
  start();
  ASSERT_FALSE(program_ended);
  EXPECT_TRUE(win().radio("单选框1").ticked());
  EXPECT_GT(service_port(), 0);
  WireClient c;
  ASSERT_TRUE(c.connect(server().title_server.port()));
  ASSERT_TRUE(c.send("发个标题"_gbk.gbk()));
  auto reply = c.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(Text::from_gbk(*reply), "标题来了网吧标题"_gbk);
}

TEST_F(StartupSmoke, BadSchemeEndsTheProgramWithItsMessage) {
  // The plan value "2 " carries a trailing space, and start-up rejects it, so the service server
  // never listens and its port stays 0.
  set_config("config", "plan", "2 "_gbk);
  start();
  EXPECT_TRUE(program_ended);
  ASSERT_FALSE(dialogs->boxes().empty());
  EXPECT_EQ(dialogs->last().text, "读取配置文件出错!"_gbk);
  EXPECT_EQ(server().service_server.port(), 0);
}

}  // namespace
}  // namespace hall::testing
