#pragma once
// A port for a real hallserver's service channel in a test.
//
// A port the kernel handed out (listen on 0, then close) is free only for a
// moment: every other test running beside this one that binds or connects
// draws from the same ephemeral range, and one of them can take it before
// the started program listens. Ports below that range are never handed out,
// so one found free there stays free for the test.

namespace hall::testing {

// A port outside the kernel's ephemeral range that nothing listens on or is
// bound to now, on every address; 0 when there is none.
int port_outside_ephemeral_range();

}  // namespace hall::testing
