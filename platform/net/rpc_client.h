#pragma once
// The remote-call client. Safe from any thread: `call` is meant for a
// worker thread and blocks it until the reply or the wait limit; `close`
// from another thread ends a call that waits.
#include <memory>
#include <optional>

#include "platform/text/text.h"

namespace hall {

class RpcClient {
 public:
  RpcClient();  // needs the Qt application object
  ~RpcClient();
  RpcClient(const RpcClient&) = delete;
  RpcClient& operator=(const RpcClient&) = delete;

  // Connects, after closing any open connection; waits at most `wait_ms`.
  // On the user-interface thread windows paint and other handlers run
  // while it waits, as while a dialog is open.
  bool connect(const Text& host, int port, int wait_ms = 5000);
  // Makes one call and waits at most `wait_ms` for its reply. Nothing when
  // not connected, when the connection breaks, when the reply does not
  // answer this call, or when the wait runs out; then the connection is
  // closed, so that a late reply cannot answer a later call.
  std::optional<Bytes> call(const Text& name, const Bytes& argument, int wait_ms);
  void close();
  bool connected() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// The platform operations under their usual names.
inline bool rpc_client_connect(RpcClient& c, int port, const Text& host) {
  return c.connect(host, port);
}
inline bool rpc_client_call(RpcClient& c, const Text& name, const Bytes& argument, Bytes& result,
                            int wait_ms) {
  std::optional<Bytes> r = c.call(name, argument, wait_ms);
  if (!r) return false;
  result = std::move(*r);
  return true;
}
inline void rpc_client_close(RpcClient& c) { c.close(); }

}  // namespace hall
