#pragma once
// The real hallserver started in a program folder of its own, serving once
// its service port answers; and the framing its ports speak.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/ini/ini.h"
#include "platform/text/text.h"
#include "tests/support/headless_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/raw_client.h"
#include "tests/support/service_port.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {

namespace fs = std::filesystem;

inline Bytes gbk(const char* utf8) { return Text::from_utf8(utf8).gbk(); }

inline Bytes frame(const Bytes& m) {
  char len[4] = {char(m.size() >> 24), char(m.size() >> 16), char(m.size() >> 8), char(m.size())};
  return Bytes(len, 4) + m;
}

class HallPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    make_program_folder(dir.path(), /*with_programs=*/true);
    ASSERT_TRUE(fs::exists(dir.path() / "hallserver")) << "hallserver is not built";
    service_port = port_outside_ephemeral_range();
    ASSERT_NE(service_port, 0) << "no free port below or above the ephemeral range";
    ini_write(Text::from_utf8((dir.path() / "config.ini").string()), "config"_gbk, "port"_gbk,
              Text::from_gbk(std::to_string(service_port)));
    ASSERT_TRUE(start_headless(server, dir.path() / "hallserver", dir.path()));
    // Serving once the service port answers.
    for (int i = 0; i < 400; ++i) {
      RawClient c;
      if (c.connect(service_port, "127.0.0.2") && c.write(frame(gbk("隐藏歌曲")))) {
        for (int k = 0; k < 20 && c.in.size() < 4; ++k) {
          c.pump();
          ::usleep(5000);
        }
        if (c.in.size() >= 4) return;
      }
      // Waiting on the process also sees it end (a held port ends it at once).
      ASSERT_FALSE(server.waitForFinished(50)) << "hallserver ended";
    }
    FAIL() << "hallserver does not answer on its service port";
  }
  void TearDown() override {
    server.kill();
    server.waitForFinished(5000);
  }

  TempDir dir;
  QProcess server;
  int service_port = 0;
};

}  // namespace hall::testing
