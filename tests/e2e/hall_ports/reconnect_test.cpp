// A client that resets its connection and connects again at once from the
// same address and port (a program restarted, a PC's stack reusing the
// port) is a new connection on every port of the real hallserver, served
// like any other.
#include <string>

#include "hall_ports_fixture.h"
#include "platform/net/compression.h"
#include "platform/net/rpc_frame.h"

namespace hall::testing {
namespace {

// The request's answer on `c`, unpacked for the shop port; empty when none
// came within 3 s.
Bytes answer(RawClient& c, const Bytes& request, bool packed) {
  Bytes reply;
  if (!c.write(frame(request)) || !c.receive(reply, 3000)) return {};
  return packed ? data_decompress(reply).value_or(Bytes()) : reply;
}

TEST_F(HallPorts, AClientBackFromTheSamePortAfterAResetIsServedOnEveryPort) {
  struct Case {
    const char* port_name;
    int port;
    Bytes request;
    Bytes reply_tag;
    bool packed;
  } cases[] = {
      {"service", service_port, gbk("隐藏歌曲"), gbk("隐藏"), false},
      {"title", 7988, gbk("发个标题"), gbk("标题来了"), false},
      {"shop", 7987, gbk("商品列表"), gbk("列表"), true},
      {"upload", 9988, *encode_rpc(Text::from_utf8("upload"), "no name check"), *encode_rpc(Text::from_utf8("upload"), "ERR"), false},
  };
  for (const Case& c : cases) {
    int served_again = 0;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
      RawClient first;
      ASSERT_TRUE(first.connect(c.port, "127.0.0.2")) << c.port_name;
      ASSERT_EQ(answer(first, c.request, c.packed).rfind(c.reply_tag, 0), 0u) << c.port_name;
      const int local_port = first.local_port();
      first.reset();
      RawClient again;
      ASSERT_TRUE(again.connect(c.port, "127.0.0.2", 0, local_port)) << c.port_name;
      served_again += answer(again, c.request, c.packed).rfind(c.reply_tag, 0) == 0;
      again.reset();
    }
    EXPECT_EQ(served_again, rounds) << c.port_name << " port";
  }
}

}  // namespace
}  // namespace hall::testing
