/*
 * Builds and splits a remote-call message: a two-byte big-endian name length, the GBK name, then
 * the body; decoding cuts the name off the message's own buffer.
 */
#include "platform/net/rpc_frame.h"

namespace hall {

std::optional<Bytes> encode_rpc(const Text& name, const Bytes& body) {
  const std::string& n = name.gbk();
  if (n.size() > 0xFFFF) return std::nullopt;
  Bytes out;
  out.reserve(2 + n.size() + body.size());
  out.push_back(static_cast<char>(n.size() >> 8));
  out.push_back(static_cast<char>(n.size()));
  out += n;
  out += body;
  return out;
}

std::optional<RpcMessage> decode_rpc(Bytes message) {
  if (message.size() < 2) return std::nullopt;
  auto b = reinterpret_cast<const unsigned char*>(message.data());
  // High byte first: bytes 0x01 0x02 give a 258-byte name.
  const size_t name_len = (size_t{b[0]} << 8) | b[1];
  // Subtracting is sound since the size is at least 2; adding could wrap.
  if (message.size() - 2 < name_len) return std::nullopt;
  Text name = Text::from_gbk(std::string_view(message).substr(2, name_len));
  message.erase(0, 2 + name_len);  // in place: a large argument is not copied again
  return RpcMessage{std::move(name), std::move(message)};
}

}  // namespace hall
