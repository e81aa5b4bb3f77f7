#pragma once
// Every number hallserver's four ports work by, each with its reason. The
// network layer bounds nothing it is not told to: what one PC, or a machine
// with many addresses, can make the front-desk PC hold is what is set here
// (docs/bounds.md gives the totals).
#include <cstddef>
#include <cstdint>

#include "platform/net/rpc_server.h"
#include "platform/net/tcp_server.h"

namespace hall {

// The largest message the service, shop and title ports take: a café PC's
// requests are a few hundred bytes, an order of many lines a few KiB.
constexpr uint32_t kRequestCap = 64u << 10;
// The largest upload call: one song and its name (songdesk sends at most
// 10 MB).
constexpr uint32_t kUploadCallCap = 16u << 20;

// Connections each port keeps at once, for a café of 1,000 PCs and some to
// spare: songdesk, shopmenu and callbell each keep a title connection for
// their whole run, songdesk and callbell one on the service port, shopmenu
// one on the shop port; songdesk opens the upload port for one upload.
constexpr size_t kServiceConnections = 2000;
constexpr size_t kTitleConnections = 3000;
constexpr size_t kShopConnections = 2000;
constexpr size_t kUploadConnections = 1000;
// Connections one PC keeps on each port: it runs a handful of the hall
// programs, each with one connection per port.
constexpr size_t kConnectionsPerPc = 16;

// The kernel's send buffer of each connection. A café's replies cross a
// LAN whose round trip is well under a millisecond, so 256 KiB keeps even a
// 1.18 MB song list going out at full speed (bench_net); the kernel's own
// would grow to 4 MiB for each PC that stops reading, and 192 such
// connections pinned 725 MiB of the machine's TCP memory beside what the
// server itself holds for them.
constexpr size_t kLanSendBuffer = 256u << 10;
// The kernel's receive buffer of each connection: what waits there unread
// while the server does not read a connection (its requests wait for their
// handlers, or its upload call for room) stays within twice this, however
// much its PC sends; left to the kernel it grows to 32 MiB (tcp_rmem), and
// 624 upload callers held 1.3 GB. A request is at most 64 KiB and a café
// PC's are a few hundred bytes: 32 KiB. An upload streams a song across a
// LAN: 128 KiB keeps it at the LAN's speed, and 624 held callers (39 PCs x
// 16) pin at most 156 MiB.
constexpr size_t kRequestReceiveBuffer = 32u << 10;
constexpr size_t kUploadReceiveBuffer = 128u << 10;

// What every port may hold for replies its PCs have not read yet, counted
// as the memory it takes.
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

// What every port shares: its PCs' connections, the kernel's send buffer
// and the reply budgets (the upload port's thread counts its own replies).
inline TcpServer::Settings lan_port_settings(uint32_t cap, size_t connections, size_t receive_buffer) {
  TcpServer::Settings s;
  s.receive_cap = cap;
  s.max_connections = connections;
  s.max_connections_per_client = kConnectionsPerPc;
  s.send_buffer = kLanSendBuffer;
  s.receive_buffer = receive_buffer;
  s.budgets = reply_budgets();
  return s;
}

// The service, shop and title ports, which count their replies together.
inline TcpServer::Settings request_port_settings(size_t connections) {
  TcpServer::Settings s = lan_port_settings(kRequestCap, connections, kRequestReceiveBuffer);
  // What they read ahead of their handlers, which wait while an
  // announcement sounds. A megabyte waiting from one connection is a
  // flood, not a PC; all PCs of one port, shared by those with requests
  // waiting, hold 16 MiB: a 1,000-PC café's requests of a whole
  // announcement fit many times over.
  s.arrival_budgets.per_connection = 1u << 20;
  s.arrival_budgets.per_port = 16u << 20;
  return s;
}

// songdesk waits this long for the answer to its upload, from its first
// byte on (its wait for room included).
constexpr int kUploadCallerWaitMs = 10000;

// How the upload port reads a café's uploads: what no PC notices in honest
// use, and what keeps stalled or slow PCs from holding another PC's upload
// past its wait.
inline RpcServer::CallRules upload_call_rules() {
  RpcServer::CallRules r;
  // Room for four whole songs at the call cap: what uploads being read hold
  // at most. A song of a few megabytes takes only its size, so a dozen PCs
  // upload at once; four stalled 16 MiB calls fill it.
  r.reading_budget = 4 * (size_t{kUploadCallCap} + 4);
  // One call per PC at a time: one PC's four programs cannot take the room
  // from the others, and room goes first to the PC read longest ago.
  r.calls_per_client = 1;
  // A LAN never holds a caller's bytes back for 3 s: such a caller has
  // stopped, and its room goes to those that wait.
  r.stall_ms = 3000;
  // A call must be in a second before songdesk stops waiting (a second is
  // left to store the song and answer). One that at its rate so far cannot
  // be, could only run into that wait: it is ended, and its room freed. A
  // slow upload that can make it is never ended: five PCs sending 1 MB at
  // 150 KiB/s (7 s) are all answered.
  r.call_window_ms = kUploadCallerWaitMs - 1000;
  // A rate is judged from 2 s of reading on: the first bytes come in a
  // burst of what the kernel held while the call waited.
  r.judge_after_ms = 2000;
  return r;
}

// The upload port (9988); its answers are a few bytes each.
inline TcpServer::Settings upload_port_settings() {
  TcpServer::Settings s = lan_port_settings(kUploadCallCap, kUploadConnections, kUploadReceiveBuffer);
  // A whole call waiting to run pauses its connection (its next call waits
  // with it); the calls read at once hold their room until they have run,
  // so the port's arrivals never pass the reading budget.
  s.arrival_budgets.per_connection = 1u << 20;
  s.arrival_budgets.per_port = upload_call_rules().reading_budget;
  return s;
}

}  // namespace hall
