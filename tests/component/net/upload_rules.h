#pragma once
// The rules a café's upload service reads calls by (hallserver sets the
// same, server/core/upload/upload_call_rules.h): room for four whole calls,
// one call per PC, 3 s without a byte, 9 s for a call, judged from 2 s on.
#include "platform/net/frame_limits.h"
#include "platform/net/rpc_server.h"

namespace hall {

inline RpcServer::CallRules upload_rules() {
  RpcServer::CallRules r;
  r.reading_budget = 4 * (size_t{kUploadReceiveCap} + 4);
  r.calls_per_client = 1;
  r.stall_ms = 3000;
  r.call_window_ms = 9000;
  r.judge_after_ms = 2000;
  return r;
}

}  // namespace hall
