#pragma once
// The remote-call service (uploads on port 9988). It runs on a thread of
// its own: a call's routine runs there, one call at a time, and never waits
// for a handler of the user-interface thread. What the routine shares with
// the user-interface thread it must guard itself (a mutex or a value keyed
// by the caller's address).
#include <functional>
#include <memory>
#include <optional>

#include "platform/net/frame_limits.h"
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

  explicit RpcServer(uint32_t receive_cap = kUploadReceiveCap);
  ~RpcServer();  // stops the service; waits for a routine that runs
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  // Listens on `port` (0: any free port) with `routine` for every call;
  // false when the port cannot be taken. Needs the Qt application object.
  bool start(int port, Routine routine);
  void stop();
  int port() const;  // 0 when not started
  // Connections beyond these are closed at once: in all (default 1000) and
  // from one client address (default 16). Only 4 calls are read at a time;
  // other callers wait, unread, for their turn, so uploads in progress hold
  // at most 4 x the cap. A call whose bytes stop coming for 3 s loses its
  // turn: its connection is closed and the call never runs; so does one
  // that at its rate so far cannot be in before its caller stops waiting,
  // and one that holds its slot too long while another PC waits. A call
  // whose caller has gone before it was read never runs either.
  void set_max_connections(size_t n);
  void set_max_connections_per_address(size_t n);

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
