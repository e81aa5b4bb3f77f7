// Feeds the framer the input in pieces whose sizes come from the input
// itself, and checks it against reading the same bytes in one piece: the
// same messages, none above the cap, the same verdict on the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net/framer.h"
#include "platform/net/rpc_frame.h"

namespace {

constexpr uint32_t kCap = 4096;

std::vector<hall::Bytes> drain(hall::Framer& f) {
  std::vector<hall::Bytes> out;
  hall::Bytes m;
  while (f.next(m)) {
    if (m.size() > kCap) __builtin_trap();
    out.push_back(m);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t step = 1 + data[0] % 64;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;

  hall::Framer whole(kCap);
  const bool whole_ok = whole.feed(bytes, n);
  const std::vector<hall::Bytes> expected = drain(whole);

  hall::Framer pieces(kCap);
  std::vector<hall::Bytes> got;
  bool pieces_ok = true;
  for (size_t at = 0; at < n && pieces_ok; at += step) {
    pieces_ok = pieces.feed(bytes + at, std::min(step, n - at));
    for (hall::Bytes& m : drain(pieces)) got.push_back(std::move(m));
  }
  for (hall::Bytes& m : drain(pieces)) got.push_back(std::move(m));
  if (whole_ok != pieces_ok || got != expected) __builtin_trap();
  if (whole_ok && whole.buffered() != pieces.buffered()) __builtin_trap();

  for (const hall::Bytes& m : expected) (void)hall::decode_rpc(m);  // what the call service does next
  return 0;
}
