#pragma once
// The remote-call service: the TCP server's
// connections, on a thread of its own. A call's routine runs there, one call
// at a time, and never waits for a handler of the user-interface thread.
// What the routine shares with the user-interface thread it must guard
// itself (a mutex or a value keyed by the caller's address).
#include <functional>
#include <memory>
#include <optional>

#include "platform/net/tcp_server.h"
#include "platform/text/text.h"

namespace hall {

struct RpcCall {
  Text name;      // the call's name
  Bytes argument;
  Text caller;    // the caller's address text "ip:port"
};

class RpcServer {
 public:
  // The result to send back, or nothing to leave the call unanswered (the
  // caller then runs into its wait limit).
  using Routine = std::function<std::optional<Bytes>(const RpcCall& call)>;

  // `receive_cap`: the largest call taken; a length above it closes the
  // caller's connection.
  explicit RpcServer(uint32_t receive_cap);
  ~RpcServer();  // stops the service; waits for a routine that runs
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  // Listens on `port` (0: any free port) with `routine` for every call;
  // false when the port cannot be taken. Needs the Qt application object.
  bool start(int port, Routine routine);
  void stop();
  int port() const;  // 0 when not started
  // Every number of its connections, as a TcpServer's (the receive cap
  // stays the constructor's): connection caps, kernel buffers, what its
  // answers may hold while they wait to go out (counted in the service
  // thread's own ledger) and arrivals waiting for their calls to run. None
  // unless set. Set before `start`; the connection caps may also be
  // changed later, one at a time.
  void configure(const TcpServer::Settings& settings);
  const TcpServer::Settings& settings() const;
  void set_max_connections(size_t n);
  void set_max_connections_per_client(size_t n);

  // Which calls are read, and which are ended. Calls whose bytes arrive at
  // once hold at most `reading_budget` bytes together, counted by the
  // lengths they announce (one call may always be read), and at most
  // `calls_per_client` of them come from one client machine; other callers
  // wait, unread, and free room goes first to the client that was read
  // longest ago (one not read while connected: from when its call began to
  // wait). A call being read is ended (its connection closed, the call
  // never run) when its bytes stop coming for `stall_ms`, or when, from
  // `judge_after_ms` of reading on, it cannot at its rate so far be in
  // within `call_window_ms` of the start of its reading. A call is never
  // ended for its wait for room: its caller decides how long it waits. A
  // call whose caller has gone before it was read never runs. 0 turns a
  // rule off; the defaults read one call at a time and end none. Set before
  // `start`.
  struct CallRules {
    size_t reading_budget = 0;    // 0: one call at a time
    size_t calls_per_client = 0;  // 0: any number
    int stall_ms = 0;
    int call_window_ms = 0;
    int judge_after_ms = 0;
    bool operator==(const CallRules&) const = default;
  };
  void set_call_rules(const CallRules& rules);
  const CallRules& call_rules() const;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The platform operation under its usual name (init/release are the
// constructor and destructor).
inline bool rpc_server_start(RpcServer& s, int port, RpcServer::Routine routine) {
  return s.start(port, std::move(routine));
}

}  // namespace hall
