// The real hallserver and peers that end their sending half after their
// request (shutdown(SHUT_WR), as scripts and tools do): each port answers
// them, then closes; an upload sent that way is stored and acknowledged.
#include <filesystem>
#include <string>
#include <vector>

#include "hall_ports_fixture.h"
#include "platform/net/compression.h"
#include "platform/net/rpc_frame.h"

namespace hall::testing {
namespace {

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
