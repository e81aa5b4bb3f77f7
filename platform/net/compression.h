#pragma once
// The compression pair of the shop channel (server to client): a 4-byte
// big-endian length of the original, then a zlib stream.
#include <optional>

#include "platform/text/text.h"

namespace hall {

// The largest original `data_decompress` accepts.
constexpr uint32_t kMaxDecompressedSize = 32u * 1024 * 1024;

Bytes data_compress(const Bytes& data);
// The original bytes; nothing when the input is cut short, corrupt, or
// declares more than kMaxDecompressedSize (checked before any allocation).
std::optional<Bytes> data_decompress(const Bytes& packed);

}  // namespace hall
