// The first road end to end: the real hallserver program in a temp program
// folder, and callbell's window in this process, over real TCP. A call for
// the network administrator is accepted; the same call again within the
// interval is refused.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <memory>

#include "clients/callbell/call_bell.h"
#include "platform/ini/ini.h"
#include "platform/net/tcp_client.h"
#include "platform/ui/testing/ui_driver.h"
#include "shared/hall_message.h"
#include "tests/support/client/client_fixture.h"
#include "tests/support/headless_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/service_port.h"

namespace hall::testing {
namespace {

namespace fs = std::filesystem;

class CallBellRoad : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    make_program_folder(dir_.path(), /*with_programs=*/true);
    ASSERT_TRUE(fs::exists(dir_.path() / "hallserver")) << "hallserver is not built";
    port = port_outside_ephemeral_range();
    ASSERT_NE(port, 0);
    Text config = folder_ + "\\config.ini"_gbk;
    ini_write(config, "config"_gbk, "port"_gbk, Text::from_gbk(std::to_string(port)));
    // A 30-second interval: the second call is inside it however long the
    // first announcement takes.
    ini_write(config, "config"_gbk, "spaced"_gbk, "3"_gbk);
    point_at(port);
  }
  void TearDown() override {
    bell.reset();
    if (server.state() != QProcess::NotRunning) {
      server.kill();
      server.waitForFinished(5000);
    }
    ClientTest::TearDown();
  }

  bool start_server() {
    if (!start_headless(server, dir_.path() / "hallserver", dir_.path())) return false;
    // The service port listens from the end of start-up on.
    TcpClient c;
    return pump_until([&] { return c.connect("127.0.0.1"_gbk, port, 200); }, 15000);
  }

  // True when the server answers a staff-call name check (start-up may still
  // be running its last steps on a busy machine: allow it 10 s).
  bool service_answers_calls() {
    TcpClient c;
    Bytes reply;
    c.on_data_arrived = [&](const Bytes& m) { reply = m; };
    if (!c.connect("127.0.0.1"_gbk, port, 5000)) return false;
    c.send(make_message("呼叫机名"_gbk, "probe"_gbk));
    return pump_until([&] { return !reply.empty(); }, 10000) && Text::from_gbk(reply) == "可以呼叫"_gbk;
  }

  QProcess server;
  int port = 0;
  std::unique_ptr<callbell::CallBell> bell;
};

TEST_F(CallBellRoad, AdminCallIsAcceptedThenRefusedWithinTheInterval) {
  ASSERT_TRUE(start_server()) << "hallserver did not open its service port; the fixed ports 7987, 7988 "
                                 "and 9988 must be free (another hallserver running?)";
  ASSERT_TRUE(service_answers_calls()) << "hallserver does not answer a staff call on its service port";

  bell = std::make_unique<callbell::CallBell>();  // title on the real 7988
  ui::window_load(bell->main_window(), false);
  ASSERT_FALSE(program_ended) << "callbell found no title channel on the fixed port 7988 (another "
                                 "program holds it?)";
  ASSERT_TRUE(dialogs->boxes().empty());

  ui::drive::click(bell->win().button("超级按钮1"));
  ASSERT_TRUE(pump_until([&] { return dialogs->boxes().size() == 1; }, 10000));
  EXPECT_EQ(dialogs->last().text, "呼叫成功!工作人员会马上回应您的,谢谢使用!"_gbk);
  EXPECT_EQ(dialogs->last().title, "呼叫成功!"_gbk);

  // Answered once the hall's announcement of the first call has ended.
  ui::drive::click(bell->win().button("超级按钮1"));
  ASSERT_TRUE(pump_until([&] { return dialogs->boxes().size() == 2; }, 30000));
  EXPECT_EQ(dialogs->last().text, "呼叫过于频繁,请稍后呼叫!"_gbk);
  EXPECT_EQ(dialogs->last().style, 16);
  EXPECT_FALSE(program_ended);
}

}  // namespace
}  // namespace hall::testing
