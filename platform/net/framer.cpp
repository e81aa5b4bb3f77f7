/*
 * Splits a byte stream into length-prefixed messages. feed copies bytes first into a 4-byte header
 * buffer, then into the body until the announced length is reached, and queues each finished body
 * for next to hand out front first. A length above the cap sets the bad flag and stops all further
 * taking, while messages already queued can still be taken.
 */
#include "platform/net/framer.h"

#include <algorithm>
#include <cstring>

namespace hall {
namespace {

// A message is given its full room once this much of it has arrived.
constexpr size_t kEagerReserve = 64 * 1024;

// Big-endian: the bytes 00 00 01 00 give 256.
uint32_t read_be32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

}  // namespace

bool Framer::feed(const char* data, size_t size) {
  while (size > 0 && !bad_) {
    if (header_fill_ < 4) {
      const size_t take = std::min(size, 4 - header_fill_);
      std::memcpy(header_ + header_fill_, data, take);
      header_fill_ += take;
      data += take;
      size -= take;
      if (header_fill_ < 4) break;
      length_ = read_be32(header_);
      if (length_ > cap_) {
        bad_ = true;
        header_fill_ = 0;
        break;
      }
      body_.clear();
      // Room for a large message grows with what has arrived, so four
      // bytes alone never make us allocate the cap.
      body_.reserve(std::min<size_t>(length_, kEagerReserve));
    } else {
      const size_t take = std::min(size, size_t{length_} - body_.size());
      // For a 1 MiB message, 64 KiB is reserved at first; once the body would pass that, one
      // reserve of the full length follows instead of repeated regrowth.
      if (body_.size() + take > kEagerReserve && body_.capacity() < length_) body_.reserve(length_);
      body_.append(data, take);
      data += take;
      size -= take;
    }
    // Also reached straight after a header of length 0, so an empty message is queued without any
    // body bytes.
    if (header_fill_ == 4 && body_.size() == length_) {
      whole_.push_back(std::move(body_));
      body_ = Bytes();
      header_fill_ = 0;
    }
  }
  return !bad_;
}

bool Framer::next(Bytes& message) {
  if (whole_.empty()) return false;
  message = std::move(whole_.front());
  whole_.pop_front();
  return true;
}

size_t Framer::buffered() const {
  size_t n = header_fill_ + body_.size();
  // Each queued message also counts its 4 length bytes.
  for (const Bytes& m : whole_) n += 4 + m.size();
  return n;
}

size_t Framer::still_to_come() const {
  if (header_fill_ < 4) return header_fill_ == 0 ? 0 : 4 - header_fill_;
  return size_t{length_} - body_.size();
}

void put_frame_header(uint32_t size, char out[4]) {
  out[0] = static_cast<char>(size >> 24);
  out[1] = static_cast<char>(size >> 16);
  out[2] = static_cast<char>(size >> 8);
  out[3] = static_cast<char>(size);
}

Bytes frame_message(const Bytes& message) {
  char head[4];
  put_frame_header(static_cast<uint32_t>(message.size()), head);
  Bytes out(head, 4);
  out += message;
  return out;
}

}  // namespace hall
