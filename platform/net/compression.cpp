#include "platform/net/compression.h"

#include <zlib.h>

#include "platform/net/framer.h"

namespace hall {

Bytes data_compress(const Bytes& data) {
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  Bytes out(4 + bound, '\0');
  put_frame_header(static_cast<uint32_t>(data.size()), out.data());
  int rc = compress2(reinterpret_cast<Bytef*>(out.data() + 4), &bound,
                     reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                     Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) return {};  // only when out of memory
  out.resize(4 + bound);
  return out;
}

std::optional<Bytes> data_decompress(const Bytes& packed) {
  if (packed.size() < 4) return std::nullopt;
  auto b = reinterpret_cast<const unsigned char*>(packed.data());
  const uint32_t declared =
      (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  if (declared > kMaxDecompressedSize) return std::nullopt;
  Bytes out(declared, '\0');
  uLongf out_len = declared;
  uLong in_len = static_cast<uLong>(packed.size() - 4);
  int rc = uncompress2(reinterpret_cast<Bytef*>(out.data()), &out_len,
                       reinterpret_cast<const Bytef*>(packed.data() + 4), &in_len);
  // Z_BUF_ERROR: more data than declared, or the stream was cut short.
  if (rc != Z_OK || out_len != declared) return std::nullopt;
  return out;
}

}  // namespace hall
