// The real hallserver and peers that end their sending half after their
// request (shutdown(SHUT_WR), as scripts and tools do): each port answers
// them, then closes; an upload sent that way is stored and acknowledged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <string>

#include "platform/ini/ini.h"
#include "platform/net/compression.h"
#include "platform/net/rpc_frame.h"
#include "platform/text/text.h"
#include "tests/support/headless_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/raw_client.h"
#include "tests/support/service_port.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {
namespace {

namespace fs = std::filesystem;

Bytes gbk(const char* utf8) { return Text::from_utf8(utf8).gbk(); }

Bytes frame(const Bytes& m) {
  char len[4] = {char(m.size() >> 24), char(m.size() >> 16), char(m.size() >> 8), char(m.size())};
  return Bytes(len, 4) + m;
}

// One request on `port`, then the sending half shut: the messages heard
// before the server closed (nothing when it did not close within 5 s).
std::vector<Bytes> ask_half_closed(int port, const Bytes& request) {
  RawClient c;
  if (!c.connect(port, "127.0.0.2")) return {};
  if (!c.write(frame(request))) return {};
  c.end_sending();
  if (!c.read_until_closed(5000)) return {};
  std::vector<Bytes> heard;
  for (Bytes m; c.take(m);) heard.push_back(m);
  return heard;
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

TEST_F(HallPorts, AHalfClosedPeerGetsItsReplyOnEveryPort) {
  struct Case {
    const char* port_name;
    int port;
    const char* request;
    const char* reply_tag;
    bool packed;
  } cases[] = {
      {"service", service_port, "隐藏歌曲", "隐藏", false},
      {"title", 7988, "发个标题", "标题来了", false},
      {"shop", 7987, "商品列表", "列表", true},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 5; ++i) {
      std::vector<Bytes> heard = ask_half_closed(c.port, gbk(c.request));
      ASSERT_EQ(heard.size(), 1u) << c.port_name << " port, try " << i;
      Bytes reply = heard[0];
      if (c.packed) {
        std::optional<Bytes> unpacked = data_decompress(reply);
        ASSERT_TRUE(unpacked) << c.port_name;
        reply = *unpacked;
      }
      EXPECT_EQ(reply.rfind(gbk(c.reply_tag), 0), 0u) << c.port_name;
    }
  }
}

TEST_F(HallPorts, AnUploadCallFollowedByTheEndOfSendingIsStoredAndAnswered) {
  for (int i = 0; i < 5; ++i) {
    const std::string name = "half" + std::to_string(i) + ".mp3";
    RawClient service;
    ASSERT_TRUE(service.connect(service_port, "127.0.0.2"));
    ASSERT_TRUE(service.write(frame(gbk("是否存在") + name)));
    Bytes answer;
    for (int k = 0; k < 500 && !service.take(answer); ++k) {
      service.pump();
      ::usleep(10000);
    }
    ASSERT_EQ(answer, gbk("歌不存在"));
    const Bytes song(256 * 1024 + i, 's');
    std::vector<Bytes> heard = ask_half_closed(9988, *encode_rpc(Text::from_utf8("upload"), song));
    ASSERT_EQ(heard.size(), 1u) << "try " << i;
    EXPECT_EQ(decode_rpc(heard[0])->body, "DGF");
    EXPECT_EQ(fs::file_size(dir.path() / "上传歌曲" / name), song.size());
  }
}

}  // namespace
}  // namespace hall::testing
