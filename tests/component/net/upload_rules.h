#pragma once
// The rules these tests' upload services read calls by, and the largest
// call they take: room for four whole 16 MiB calls, one call per client,
// 3 s without a byte, 9 s for a call, judged from 2 s on. A café's are
// hallserver's to choose (server/core/port_settings.h).
#include <cstdint>

#include "platform/net/rpc_server.h"

namespace hall {

constexpr uint32_t kTestCallCap = 16u << 20;

inline RpcServer::CallRules test_call_rules() {
  RpcServer::CallRules r;
  r.reading_budget = 4 * (size_t{kTestCallCap} + 4);
  r.calls_per_client = 1;
  r.stall_ms = 3000;
  r.call_window_ms = 9000;
  r.judge_after_ms = 2000;
  return r;
}

}  // namespace hall
