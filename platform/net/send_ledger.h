#pragma once
// Inside the network layer only: what waits to go out on every server
// connection of the thread, per client machine and in all, and the servers
// whose connections hold it.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/held_memory.h"
#include "platform/net/tcp_server.h"

namespace hall {

struct SendLedger {
  size_t total = 0;
  std::unordered_map<std::string, size_t> per_client;
  std::vector<TcpServer::Impl*> servers;

  // The ledger of the calling thread.
  static SendLedger& here();
  // Ends the calling thread's ledger, before the thread ends.
  static void end_here();
  size_t held_by(const std::string& client) const {
    auto it = per_client.find(client);
    return it == per_client.end() ? 0 : it->second;
  }
  void change(const std::string& client, size_t before, size_t after) {
    if (before == after) return;
    total = total - before + after;
    HeldMemory::here().change(before, after);
    size_t& held = per_client[client];
    held = held - before + after;
    if (held == 0) per_client.erase(client);
  }
};

}  // namespace hall
