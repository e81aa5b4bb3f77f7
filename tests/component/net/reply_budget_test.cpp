// Peers that keep replies waiting: one that reads slowly, and many that
// never read, over many connections and addresses. What the server holds
// for them stays within its budget, and another PC is still answered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel_view.h"
#include "loopback.h"
#include "platform/net/tcp_client.h"
#include "platform/net/tcp_server.h"
#include "tests/support/raw_client.h"

namespace hall {
namespace {

long rss_mib() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
  return -1;
}

// The budget of everything waiting to go out, for all connections together.
constexpr long kBudgetMiB = 64;

TEST(ReplyBudget, ASlowReaderCostsWhatItHasNotReadNotWhatItWasSent) {
  test_app();
  TcpServer server{kTestCap};
  server.set_budgets(test_reply_budgets());
  ASSERT_TRUE(server.listen(0));
  Text peer;
  server.on_client_connected = [&](const Text& p) { peer = p; };
  RawClient reader;
  ASSERT_TRUE(reader.connect(server.port()));
  ASSERT_TRUE(pump_until([&] { return !peer.empty(); }));
  const long before = rss_mib();
  long peak = before;
  const Bytes reply(1u << 20, 'r');
  size_t sent = 0, read = 0;
  // It keeps about 8 MiB asked for and not yet read, and reads 256 MiB.
  while (read < (256u << 20) && peak - before < 128) {
    while (sent - read < (8u << 20)) {
      ASSERT_TRUE(server.send(peer, reply)) << "dropped after " << (read >> 20) << " MiB read";
      sent += reply.size() + 4;
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(reader.pump(256 * 1024));
    read += reader.in.size();
    reader.in.clear();
    peak = std::max(peak, rss_mib());
  }
  EXPECT_LT(peak - before, 64) << "MiB held for a reader that read " << (read >> 20) << " MiB";
}

TEST(ReplyBudget, PeersThatNeverReadStayWithinTheBudgetAndAnotherPcIsAnswered) {
  test_app();
  TcpServer server{kTestCap};
  server.set_budgets(test_reply_budgets());
  server.set_max_connections(2000);
  ASSERT_TRUE(server.listen(0));
  const long before = rss_mib();
  long peak = before;
  bool blown = false;
  const Bytes song_list(1u << 20, 'l');
  server.on_data_arrived = [&](const Bytes& m, const Text& peer) {
    if (m == "ping") {
      server.send(peer, "pong");
      return;
    }
    peak = std::max(peak, rss_mib());
    if (peak - before > kBudgetMiB + 96) blown = true;  // stop before the machine suffers
    if (!blown) server.send(peer, song_list);
  };
  // Twelve PCs, sixteen connections each, each asking forty song lists and
  // reading none of them.
  std::vector<std::unique_ptr<RawClient>> sleepers;
  for (int pc = 2; pc < 14; ++pc) {
    const std::string from = "127.0.0." + std::to_string(pc);
    for (int i = 0; i < 16; ++i) {
      sleepers.push_back(std::make_unique<RawClient>());
      ASSERT_TRUE(sleepers.back()->connect(server.port(), from.c_str(), 4096));
      Bytes asks;
      for (int k = 0; k < 40; ++k) asks += frame_message("song list");
      ASSERT_TRUE(sleepers.back()->write(asks));
    }
  }
  TcpClient other;
  ASSERT_TRUE(other.connect(kLocalhost, server.port()));
  int answered = 0, asked = 0;
  other.on_data_arrived = [&](const Bytes& m) { answered += m == "pong"; };
  for (; asked < 20 && !blown; ++asked) {
    other.send("ping");
    // Each ping waits behind the storm's arrivals, a while on a busy
    // machine: only a ping never answered fails.
    ASSERT_TRUE(pump_until([&] { return answered == asked + 1 || blown; }, 60000)) << "ping " << asked;
  }
  pump_until([&] { return blown; }, 1000);
  EXPECT_FALSE(blown) << "the server's memory grew past its budget: " << peak - before << " MiB";
  EXPECT_LT(peak - before, kBudgetMiB + 64);
  EXPECT_EQ(answered, 20);
}

// What waits for peers that never read is held in the kernel's send
// buffers too, outside the program's memory: each connection's buffer is
// sized for a LAN, not grown to the kernel's largest.
TEST(ReplyBudget, PeersThatNeverReadPinLittleOfTheKernelsMemory) {
  test_app();
  TcpServer server{kTestCap};
  server.set_send_buffer(256u << 10);  // as hallserver sets it
  ASSERT_TRUE(server.listen(0));
  const Bytes song_list(1u << 20, 'l');
  int asked = 0;
  server.on_data_arrived = [&](const Bytes&, const Text& peer) {
    ++asked;
    server.send(peer, song_list);
  };
  // Four PCs, four connections each, each asking six song lists.
  std::vector<std::unique_ptr<RawClient>> sleepers;
  for (int pc = 2; pc < 6; ++pc) {
    const std::string from = "127.0.0." + std::to_string(pc);
    for (int i = 0; i < 4; ++i) {
      sleepers.push_back(std::make_unique<RawClient>());
      ASSERT_TRUE(sleepers.back()->connect(server.port(), from.c_str(), 16384));
      Bytes asks;
      for (int k = 0; k < 6; ++k) asks += frame_message("song list");
      ASSERT_TRUE(sleepers.back()->write(asks));
    }
  }
  ASSERT_TRUE(pump_until([&] { return asked == 16 * 6; }, 60000));
  long held = 0;
  pump_until([&] {
    held = std::max(held, send_queue_memory(server.port()));
    return false;
  }, 1000);
  EXPECT_EQ(server.connection_count(), 16u) << "none of them was over a budget";
  // A LAN-sized buffer is well under a MiB; the kernel's largest is 4 MiB.
  EXPECT_LT(held, 16l << 20) << "bytes in the kernel's send queues of 16 connections";
}

}  // namespace
}  // namespace hall
