// The real hallserver program without a display: a fatal start-up error is
// told on stderr and ends the program, since nobody can see its box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <cstdio>
#include <filesystem>

#include "platform/ini/ini.h"
#include "platform/text/text.h"
#include "tests/support/headless_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/service_port.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {
namespace {

namespace fs = std::filesystem;

void ensure_app() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

// Starts the folder's hallserver, which must end at once with status 1 and
// the held-port text on stderr.
void expect_held_port_ends_it(const TempDir& dir, const char* otherwise) {
  QProcess server;
  ASSERT_TRUE(start_headless(server, dir.path() / "hallserver", dir.path(), QProcess::SeparateChannels));
  const bool ended = server.waitForFinished(20000);
  if (!ended) server.kill();
  const QString err = QString::fromUtf8(server.readAllStandardError());
  ASSERT_TRUE(ended) << otherwise << "; stderr: " << err.toStdString();
  EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(server.exitCode(), 1);
  EXPECT_TRUE(err.contains(QStringLiteral("hallserver: 启动失败: 服务未能启动,可能端口被占用,请不要重复开启服务端!")))
      << err.toStdString();
}

TEST(ServerHeadless, ABusyUploadPortEndsTheProgramWithItsTextOnStderr) {
  ensure_app();
  TempDir dir;
  make_program_folder(dir.path(), /*with_programs=*/true);
  ASSERT_TRUE(fs::exists(dir.path() / "hallserver")) << "hallserver is not built";
  const int service_port = port_outside_ephemeral_range();
  ASSERT_NE(service_port, 0);
  const Text config = Text::from_utf8((dir.path() / "config.ini").string());
  ini_write(config, "config"_gbk, "port"_gbk, Text::from_gbk(std::to_string(service_port)));
  // The upload port is fixed; whoever holds it, this copy cannot take it.
  QTcpServer holder;
  if (!holder.listen(QHostAddress::Any, 9988)) {
    std::fprintf(stderr, "holder: %s\n", holder.errorString().toUtf8().constData());
    QTcpServer probe;
    ASSERT_FALSE(probe.listen(QHostAddress::Any, 9988));
  }
  expect_held_port_ends_it(dir, "hallserver waits for a box nobody can see");
}

// The service port held by another program: no client could ever reach
// this copy, so it says so the way a held upload port is said, and ends.
TEST(ServerHeadless, AHeldServicePortEndsTheProgramWithItsTextOnStderr) {
  ensure_app();
  TempDir dir;
  make_program_folder(dir.path(), /*with_programs=*/true);
  ASSERT_TRUE(fs::exists(dir.path() / "hallserver")) << "hallserver is not built";
  QTcpServer holder;  // on every address, as hallserver listens
  ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
  const Text config = Text::from_utf8((dir.path() / "config.ini").string());
  ini_write(config, "config"_gbk, "port"_gbk, Text::from_gbk(std::to_string(holder.serverPort())));
  expect_held_port_ends_it(dir, "hallserver runs on without its service port");
}

}  // namespace
}  // namespace hall::testing
