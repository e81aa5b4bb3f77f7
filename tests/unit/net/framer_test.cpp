/*
 * Checks Framer, which takes stream bytes through feed, splits them on 4-byte big-endian length
 * headers and hands out whole bodies through next. A header whose length is over the cap passed to
 * the constructor makes feed return false and sets bad(). Messages already whole before that
 * header can still be taken. buffered() and still_to_come() report how many bytes are held and how
 * many the current frame lacks.
 */
#include "platform/net/framer.h"

#include <gtest/gtest.h>

#include <vector>


namespace hall {
namespace {

constexpr uint32_t kCap = 64 * 1024;  // a cap of these tests' own

// Writes the header through put_frame_header into a local array and copies its 4 bytes.
Bytes header(uint32_t n) {
  char h[4];
  put_frame_header(n, h);
  return Bytes(h, 4);
}

// Calls next until it returns false, so the result holds every message complete so far, in arrival
// order.
std::vector<Bytes> take_all(Framer& f) {
  std::vector<Bytes> out;
  Bytes m;
  while (f.next(m)) out.push_back(m);
  return out;
}

TEST(Framer, HeaderIsFourBytesBigEndian) {
  EXPECT_EQ(header(0x01020304), Bytes("\x01\x02\x03\x04", 4));
  EXPECT_EQ(frame_message("ab"), Bytes("\0\0\0\x02" "ab", 6));
}

TEST(Framer, AMessageSplitAcrossReadsComesOutWholeOnce) {
  const Bytes wire = frame_message("hello, hall");
  // Tries every split point of the 15-byte wire, so the header and the body are each split at
  // every place.
  for (size_t cut = 1; cut < wire.size(); ++cut) {
    Framer f(kCap);
    ASSERT_TRUE(f.feed(wire.substr(0, cut)));
    EXPECT_TRUE(take_all(f).empty()) << "cut " << cut;
    // Until the length is in, only its own bytes are known to be missing.
    EXPECT_EQ(f.still_to_come(), cut < 4 ? 4 - cut : wire.size() - cut) << "cut " << cut;
    ASSERT_TRUE(f.feed(wire.substr(cut)));
    EXPECT_EQ(take_all(f), std::vector<Bytes>{"hello, hall"}) << "cut " << cut;
    EXPECT_EQ(f.buffered(), 0u);
    EXPECT_EQ(f.still_to_come(), 0u);
  }
}

TEST(Framer, SeveralMessagesInOneReadIncludingEmptyOnes) {
  Framer f(kCap);
  ASSERT_TRUE(f.feed(frame_message("a") + frame_message("") + frame_message("bc") + Bytes("\0\0", 2)));
  EXPECT_EQ(take_all(f), (std::vector<Bytes>{"a", "", "bc"}));
  EXPECT_EQ(f.buffered(), 2u);  // the start of the next header waits
}

TEST(Framer, TheCapItselfIsTakenOneByteOverClosesTheStream) {
  struct Case {
    uint32_t cap;
    uint32_t length;
    bool ok;
  };
  // The first case sits exactly at the cap and is accepted, the next is one byte over, and the
  // last claims the largest 32-bit length.
  for (Case c : {Case{kCap, kCap, true},
                 Case{kCap, kCap + 1, false},
                 Case{16u << 20, (16u << 20) + 1, false},
                 Case{32u << 20, 0xFFFFFFFFu, false}}) {
    Framer f(c.cap);
    // Refused on the header alone, before any of the body piles up.
    EXPECT_EQ(f.feed(header(c.length)), c.ok) << c.length;
    EXPECT_EQ(f.bad(), !c.ok);
    if (!c.ok) {
      EXPECT_EQ(f.buffered(), 0u);
      // Once bad, the framer refuses all further input.
      EXPECT_FALSE(f.feed("more"));
      continue;
    }
    ASSERT_TRUE(f.feed(Bytes(c.length, 'x')));
    Bytes m;
    ASSERT_TRUE(f.next(m));
    EXPECT_EQ(m.size(), c.length);
  }
}

TEST(Framer, MessagesWholeBeforeAnOversizedOneCanStillBeTaken) {
  Framer f(16);
  // "ok" is whole before header(17), which exceeds the cap of 16, so feed fails but "ok" stays
  // takeable.
  EXPECT_FALSE(f.feed(frame_message("ok") + header(17) + "rest"));
  EXPECT_TRUE(f.bad());
  Bytes m;
  EXPECT_TRUE(f.next(m));
  EXPECT_EQ(m, "ok");
  EXPECT_FALSE(f.next(m));
  // The bytes after the refused header are not kept.
  EXPECT_EQ(f.buffered(), 0u);
}

TEST(Framer, ByteByByteFeedingOfManyMessagesKeepsTheBufferSmall) {
  Framer f(1024);
  Bytes wire;
  // Message i has length i, so the lengths run from 0 to 199 and the loop checks them in order.
  for (int i = 0; i < 200; ++i) wire += frame_message(Bytes(size_t(i), char('a' + i % 26)));
  size_t taken = 0, most = 0;
  Bytes m;
  for (char c : wire) {
    ASSERT_TRUE(f.feed(&c, 1));
    while (f.next(m)) {
      EXPECT_EQ(m.size(), taken);
      ++taken;
    }
    most = std::max(most, f.buffered());
  }
  EXPECT_EQ(taken, 200u);
  // Draining after every byte keeps at most one frame in the buffer: the 4-byte header plus the
  // 199-byte largest body.
  EXPECT_LE(most, 4u + 199u);
}

}  // namespace
}  // namespace hall
