#pragma once
// A remote call (and its reply) as one framed message: a 2-byte big-endian
// length of the name, the name (GBK), then the argument (or result) bytes.
#include <optional>

#include "platform/text/text.h"

namespace hall {

struct RpcMessage {
  Text name;
  Bytes body;
};

// The name and body as one message; nothing when the name is over 65535 bytes.
std::optional<Bytes> encode_rpc(const Text& name, const Bytes& body);
// Nothing when the message is shorter than its name length says.
std::optional<RpcMessage> decode_rpc(Bytes message);

}  // namespace hall
