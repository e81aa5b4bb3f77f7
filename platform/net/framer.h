#pragma once
// Message framing on every TCP channel: a 4-byte unsigned big-endian length,
// then that many bytes; one send is one message. The framer knows nothing of
// sockets: feed it what was read, take whole messages out. It never trusts a
// length: one above the cap marks the stream bad and nothing more is taken.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/text/text.h"

namespace hall {

class Framer {
 public:
  explicit Framer(uint32_t cap) : cap_(cap) {}

  // Adds bytes as read; false once the stream is bad (close the connection).
  // A length above the cap is refused as soon as its 4 bytes are in.
  bool feed(const char* data, size_t size);
  bool feed(const Bytes& data) { return feed(data.data(), data.size()); }
  // Takes the next whole message; false when none is complete. Messages
  // that were whole before the stream went bad can still be taken.
  bool next(Bytes& message);

  bool bad() const { return bad_; }
  // Bytes held: whole messages not yet taken and the part of the next one.
  size_t buffered() const;
  // Bytes still to come of the message under way: the rest of its body, or
  // of its 4 length bytes while they are not all in; 0 between messages.
  size_t still_to_come() const;
  // The length of the message under way; 0 while its 4 length bytes are not
  // all in, and between messages.
  size_t length_under_way() const { return header_fill_ == 4 ? size_t{length_} : 0; }

 private:
  uint32_t cap_;
  bool bad_ = false;
  char header_[4];
  size_t header_fill_ = 0;  // 4 once the length of `body_` is known
  uint32_t length_ = 0;
  Bytes body_;
  std::deque<Bytes> whole_;
};

// The 4 length bytes for a message of `size` bytes.
void put_frame_header(uint32_t size, char out[4]);
// The message with its length in front (for tests and small sends).
Bytes frame_message(const Bytes& message);

}  // namespace hall
