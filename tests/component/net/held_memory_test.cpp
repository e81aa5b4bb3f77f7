// Memory a flood made the server hold (replies to a client that does not
// read) is given back to the system once the flood has drained, not kept
// by the allocator for good.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

#include "loopback.h"
#include "platform/net/tcp_server.h"
#include "tests/support/raw_client.h"

namespace hall {
namespace {

long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

TEST(HeldMemory, WhatAFloodHeldIsGivenBackOnceItDrains) {
  test_app();
  TcpServer server(64 * 1024);
  TcpServer::Budgets budgets;
  budgets.per_connection = 512u << 20;
  server.set_budgets(budgets);
  ASSERT_TRUE(server.listen(0));
  Text peer;
  server.on_client_connected = [&](const Text& p) { peer = p; };
  RawClient sleeper;  // never reads
  ASSERT_TRUE(sleeper.connect(server.port(), "127.0.0.2", 4096));
  ASSERT_TRUE(pump_until([&] { return !peer.empty(); }));
  const long before = resident_bytes();
  // Picture-sized replies pile up, while the program's other work keeps
  // small blocks of its own between them.
  const Bytes picture(48 * 1024, 'p');
  std::vector<std::unique_ptr<char[]>> other_work;
  for (int i = 0; i < 2700; ++i) {
    ASSERT_TRUE(server.send(peer, picture)) << i;
    other_work.push_back(std::make_unique<char[]>(64));
  }
  const long flooded = resident_bytes();
  ASSERT_GT(flooded - before, 100L << 20);
  sleeper.reset();  // it goes: what waited for it is freed
  EXPECT_TRUE(pump_until([&] { return resident_bytes() - before < (32L << 20); }, 20000))
      << "held " << (flooded - before) / 1024 / 1024 << " MiB, still "
      << (resident_bytes() - before) / 1024 / 1024 << " MiB after it drained";
  EXPECT_EQ(server.connection_count(), 0u);
}

}  // namespace
}  // namespace hall
