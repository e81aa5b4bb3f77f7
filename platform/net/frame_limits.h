#pragma once
// The largest message a client takes on a TCP channel (TcpClient, and the
// answers RpcClient reads). A length above the cap means a broken or
// hostile peer: the connection is closed. The servers' caps are their
// owners' to set (TcpServer, RpcServer).
#include <cstdint>

namespace hall {

constexpr uint32_t kClientReceiveCap = 32u * 1024 * 1024;

}  // namespace hall
