#include "platform/net/compression.h"

#include <zlib.h>

#include <algorithm>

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
  const size_t declared =
      (size_t{b[0]} << 24) | (size_t{b[1]} << 16) | (size_t{b[2]} << 8) | size_t{b[3]};
  if (declared > kMaxDecompressedSize) return std::nullopt;

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + 4));
  zs.avail_in = static_cast<uInt>(packed.size() - 4);
  // The output grows with what really comes out, never past the declared
  // length + 1 (the extra byte exposes a stream that holds more): a header
  // alone cannot make us allocate the maximum.
  const size_t limit = declared + 1;
  Bytes out(std::min(limit, std::max<size_t>(64 * 1024, (packed.size() - 4) * 4)), '\0');
  int rc = Z_OK;
  while (true) {
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + zs.total_out);
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END || zs.total_out > declared) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    if (zs.avail_out > 0) break;  // input used up before the stream's end: cut short
    out.resize(std::min(limit, out.size() * 2));
  }
  const size_t produced = zs.total_out;
  inflateEnd(&zs);
  if (rc != Z_STREAM_END || produced != declared) return std::nullopt;
  out.resize(declared);
  return out;
}

}  // namespace hall
