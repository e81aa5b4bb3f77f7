#pragma once
// What hallserver's ports may hold for replies their PCs have not read yet,
// counted as the memory it takes, and for requests not handled yet.
#include <cstddef>

#include "platform/net/tcp_server.h"

namespace hall {

inline TcpServer::Budgets reply_budgets() {
  TcpServer::Budgets b;
  // A café PC's replies are well under a megabyte each (the song list of a
  // 20,000-song library, the largest, is 1.2 MB) and go out as fast as the
  // LAN takes them: a connection with 16 MiB still waiting behind a reply
  // does not read.
  b.per_connection = 16u << 20;
  // One PC runs a handful of the programs: two such connections' worth.
  b.per_client = 32u << 20;
  // All PCs together: what the front-desk PC can spare beside the console
  // (which starts at about 55 MB), however many PCs stop reading at once.
  b.in_all = 256u << 20;
  return b;
}

// What hallserver's service, shop and title ports read ahead of their
// handlers, which wait while an announcement sounds.
inline TcpServer::ArrivalBudgets arrival_budgets() {
  TcpServer::ArrivalBudgets b;
  // A café PC's requests are a few hundred bytes (an order of many lines a
  // few KiB): a megabyte waiting from one connection is a flood, not a PC.
  b.per_connection = 1u << 20;
  // All PCs of one port, shared by those with requests waiting: a 1,000-PC
  // café's requests of a whole announcement fit many times over.
  b.per_port = 16u << 20;
  return b;
}

}  // namespace hall
