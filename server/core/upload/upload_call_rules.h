#pragma once
// How the upload service (port 9988) reads a café's uploads: what no PC
// notices in honest use, and what keeps stalled or slow PCs from holding
// another PC's upload past its wait.
#include <cstddef>

#include "platform/net/frame_limits.h"
#include "platform/net/rpc_server.h"

namespace hall {

// songdesk waits this long for the answer to its upload, from its first
// byte on (its wait for room included).
constexpr int kUploadCallerWaitMs = 10000;

inline RpcServer::CallRules upload_call_rules() {
  RpcServer::CallRules r;
  // Room for four whole songs at the 16 MiB cap: what uploads being read
  // hold at most. A song of a few megabytes takes only its size, so a dozen
  // PCs upload at once; four stalled 16 MiB calls fill it.
  r.reading_budget = 4 * (size_t{kUploadReceiveCap} + 4);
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

}  // namespace hall
