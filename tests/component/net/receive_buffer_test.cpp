// What waits unread in the kernel for a connection the server does not read
// (an upload caller held until there is room for its call): bounded by the
// receive buffer the server sets on each connection, however much the
// caller sends, instead of growing with the kernel's own tuning.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "kernel_view.h"
#include "loopback.h"
#include "platform/net/rpc_frame.h"
#include "platform/net/rpc_server.h"
#include "tests/support/raw_client.h"

namespace hall {
namespace {

constexpr size_t kReceiveBuffer = 16 * 1024;  // the kernel doubles it

// Writes what the kernel takes now of `bytes` from `at` on.
void top_up(RawClient& c, const Bytes& bytes, size_t& at) {
  while (at < bytes.size()) {
    const ssize_t n = ::send(c.fd, bytes.data() + at, bytes.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) return;
    at += size_t(n);
  }
}

TEST(ReceiveBuffers, CallersWaitingForRoomLeaveLittleUnreadInTheKernel) {
  test_app();
  RpcServer service(16u << 20);
  RpcServer::CallRules one_at_a_time;  // one call read at a time
  service.set_call_rules(one_at_a_time);
  TcpServer::Settings connections;
  connections.receive_buffer = kReceiveBuffer;
  service.configure(connections);
  ASSERT_TRUE(service.start(0, [](const RpcCall&) { return Bytes("DGF"); }));
  // One caller takes the room and stops half-way; eight others wait for it.
  const Bytes call = frame_message(*encode_rpc(Text::from_gbk("upload"), Bytes(4u << 20, 'u')));
  RawClient stalled;
  ASSERT_TRUE(stalled.connect(service.port(), "127.0.0.2"));
  ASSERT_TRUE(stalled.write(call.substr(0, 64 * 1024)));
  QThread::msleep(200);
  std::vector<std::unique_ptr<RawClient>> waiting;
  std::vector<size_t> at(8, 0);
  for (int i = 0; i < 8; ++i) {
    waiting.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(waiting.back()->connect(service.port(), ("127.0.0." + std::to_string(3 + i)).c_str()));
  }
  // They send all they can for a while.
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 8; ++i) top_up(*waiting[size_t(i)], call, at[size_t(i)]);
    QThread::msleep(10);
  }
  for (int i = 0; i < 8; ++i) {
    const int server_end = server_end_of(waiting[size_t(i)]->fd, service.port());
    ASSERT_GE(server_end, 0) << i;
    int buffer = 0;
    socklen_t len = sizeof buffer;
    ASSERT_EQ(::getsockopt(server_end, SOL_SOCKET, SO_RCVBUF, &buffer, &len), 0);
    EXPECT_EQ(buffer, int(2 * kReceiveBuffer)) << i;
    EXPECT_LE(unread_bytes(server_end), long(2 * kReceiveBuffer)) << i;
    EXPECT_GT(at[size_t(i)], 0u) << i;  // it did send: the bound held it
  }
}

}  // namespace
}  // namespace hall
