// A handler that waits holds back every other handler; an open modal
// dialog does not.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <string>

#include "loopback.h"
#include "platform/events/dispatch.h"
#include "platform/events/program_life.h"
#include "platform/net/tcp_client.h"
#include "platform/net/tcp_server.h"

namespace hall {
namespace {

class TwoClients : public testing::Test {
 protected:
  void SetUp() override {
    test_app();
    ASSERT_TRUE(server.listen(0));
    a.on_data_arrived = [this](const Bytes& m) { log += "a<" + m + " "; };
    b.on_data_arrived = [this](const Bytes& m) {
      log += "b<" + m + " ";
      if (box) box->quit();
    };
    ASSERT_TRUE(a.connect(kLocalhost, server.port()));
    ASSERT_TRUE(b.connect(kLocalhost, server.port()));
  }

  // The first client's request pauses inside its handler; the second
  // client asks meanwhile.
  void run(const std::function<void()>& pause) {
    server.on_data_arrived = [this, pause](const Bytes& m, const Text& peer) {
      log += "[" + m + " ";
      if (m == "slow") {
        QTimer::singleShot(100, [this] { b.send("quick"); });
        pause();
      }
      server.send(peer, m);
      log += m + "] ";
    };
    a.send("slow");
    ASSERT_TRUE(pump_until([&] { return log.find("b<") != std::string::npos && log.find("a<") != std::string::npos; }, 10000)) << log;
  }

  TcpServer server{kTestCap};
  TcpClient a, b;
  std::string log;
  QEventLoop* box = nullptr;
};

TEST_F(TwoClients, AWaitingHandlerDelaysTheSecondClientsReplyUntilItReturns) {
  run([] { wait_ms(2000); });
  EXPECT_EQ(log, "[slow slow] [quick quick] a<slow b<quick ");
}

TEST_F(TwoClients, AnOpenMessageBoxDoesNot) {
  run([this] {
    ModalScope message_box;
    QEventLoop loop;  // what a message box runs while it is open
    box = &loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    box = nullptr;
  });
  EXPECT_EQ(log, "[slow [quick quick] b<quick slow] a<slow ");
}

}  // namespace
}  // namespace hall
