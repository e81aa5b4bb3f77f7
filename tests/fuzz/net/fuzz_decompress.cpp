// Any input either decompresses or is refused; what decompresses survives
// another round trip unchanged.
#include <cstddef>
#include <cstdint>

#include "platform/net/compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const hall::Bytes input(reinterpret_cast<const char*>(data), size);
  std::optional<hall::Bytes> out = hall::data_decompress(input);
  if (!out) return 0;
  if (out->size() > hall::kMaxDecompressedSize) __builtin_trap();
  std::optional<hall::Bytes> again = hall::data_decompress(hall::data_compress(*out));
  if (!again || *again != *out) __builtin_trap();
  return 0;
}
