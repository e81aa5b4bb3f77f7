// The numbers hallserver gives its four ports, as docs/network.md and
// docs/bounds.md state them: the network layer bounds nothing it is not
// told, so these are every bound a PC, or a machine with many addresses,
// meets there. A change of one is a change of the docs too.
#include <gtest/gtest.h>

#include "platform/net/rpc_server.h"
#include "platform/net/tcp_server.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {
namespace {

constexpr size_t kKiB = 1024, kMiB = 1024 * 1024;

class PortSettings : public ConsoleTest {};

TEST_F(PortSettings, EveryPortWorksByTheNumbersTheDocsGive) {
  start();
  TcpServer::Settings request;
  request.receive_cap = 64 * kKiB;
  request.max_connections_per_client = 16;
  request.send_buffer = 256 * kKiB;
  request.receive_buffer = 32 * kKiB;
  request.budgets = {16 * kMiB, 32 * kMiB, 256 * kMiB};
  request.arrival_budgets = {1 * kMiB, 16 * kMiB};
  struct Port {
    const char* name;
    const TcpServer& server;
    size_t connections;
  } ports[] = {{"service", server().service_server, 2000},
               {"title", server().title_server, 3000},
               {"shop", server().shop_server, 2000}};
  for (const Port& p : ports) {
    request.max_connections = p.connections;
    EXPECT_TRUE(p.server.settings() == request) << p.name;
  }

  TcpServer::Settings upload = request;
  upload.receive_cap = 16 * kMiB;
  upload.max_connections = 1000;
  upload.receive_buffer = 128 * kKiB;
  upload.arrival_budgets = {1 * kMiB, 4 * (16 * kMiB + 4)};
  EXPECT_TRUE(server().upload_service.settings() == upload);
  RpcServer::CallRules rules;
  rules.reading_budget = 4 * (16 * kMiB + 4);
  rules.calls_per_client = 1;
  rules.stall_ms = 3000;
  rules.call_window_ms = 9000;
  rules.judge_after_ms = 2000;
  EXPECT_TRUE(server().upload_service.call_rules() == rules);
}

}  // namespace
}  // namespace hall::testing
