/*
 * Checks that data_compress puts the original's length first, in the same 4 bytes frame_message
 * would write, and that data_decompress gives back exactly the original. It also checks that cut,
 * altered, overlong or foreign input yields no value. The RpcFrame test checks encode_rpc and
 * decode_rpc, which carry a name behind a two-byte length, then the body.
 */
#include "platform/net/compression.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/net/framer.h"
#include "platform/net/rpc_frame.h"

namespace hall {
namespace {

// The seeded mt19937 yields the same bytes on every run, so a failure repeats; each char keeps
// only the low byte of a draw.
Bytes random_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n, '\0');
  for (char& c : b) c = char(rng());
  return b;
}

TEST(Compression, RoundTripIsExact) {
  for (const Bytes& original :
       {Bytes(), Bytes("\0", 1), Bytes("\xC1\xD0\xB1\xED" "\xA1\xCC"), Bytes(1 << 20, 'a'),
        random_bytes(300000, 1)}) {
    Bytes packed = data_compress(original);
    ASSERT_GE(packed.size(), 4u);
    // The header is big-endian, so Bytes(1 << 20, 'a') gives 00 10 00 00.
    EXPECT_EQ(packed.substr(0, 4), frame_message(original).substr(0, 4));  // length of the original
    std::optional<Bytes> back = data_decompress(packed);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, original);
  }
}

TEST(Compression, BadInputIsRefusedNeverTrusted) {
  const Bytes good = data_compress(Bytes(5000, 'z'));
  Bytes wrong_length = good;
  // Byte 3 is the low byte of the big-endian length, so the claim of 5000 (0x1388) becomes 5001
  // (0x1389).
  wrong_length[3] ^= 1;
  Bytes huge_claim = good;
  huge_claim.replace(0, 4, "\xFF\xFF\xFF\xFF", 4);
  Bytes over_cap = good;
  over_cap.replace(0, 4, "\x02\x00\x00\x01", 4);  // 32 MiB + 1
  Bytes flipped = good;
  flipped[10] ^= 0x55;
  for (const Bytes& bad : {Bytes(), Bytes("\0\0\0", 3), good.substr(0, good.size() - 3), wrong_length,
                           huge_claim, over_cap, flipped, random_bytes(1000, 7)}) {
    EXPECT_FALSE(data_decompress(bad).has_value()) << bad.size();
  }
}

TEST(Compression, ABombLargerThanDeclaredIsRefused) {
  Bytes bomb = data_compress(Bytes(kMaxDecompressedSize, '\0'));
  // The body still expands to kMaxDecompressedSize bytes, far past the declared 4096, so the
  // result must be refused rather than returned.
  bomb.replace(0, 4, "\x00\x00\x10\x00", 4);  // claims 4 KiB
  EXPECT_FALSE(data_decompress(bomb).has_value());
}

TEST(RpcFrame, NameAndBodyRoundTripAndShortMessagesAreRefused) {
  Text name = Text::from_gbk("upload");
  std::optional<Bytes> m = encode_rpc(name, "song bytes");
  ASSERT_TRUE(m);
  // The name's byte length comes first, as two big-endian bytes; "upload" is 6.
  EXPECT_EQ(m->substr(0, 2), Bytes("\0\x06", 2));
  std::optional<RpcMessage> back = decode_rpc(*m);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, name);
  EXPECT_EQ(back->body, "song bytes");

  EXPECT_TRUE(decode_rpc(Bytes("\0\0", 2)));  // empty name, empty body
  // One message claims 7 name bytes when only 6 follow; the other claims 65535 with none.
  for (const Bytes& bad : {Bytes(), Bytes("\0", 1), Bytes("\0\x07upload", 8), Bytes("\xFF\xFF", 2)})
    EXPECT_FALSE(decode_rpc(bad)) << bad.size();
  // 70000 bytes cannot fit the two-byte length, whose top value is 65535, so encoding yields no
  // value.
  EXPECT_FALSE(encode_rpc(Text::from_gbk(std::string(70000, 'n')), ""));
}

}  // namespace
}  // namespace hall
