#include "platform/net/framer.h"

namespace hall {
namespace {

uint32_t read_be32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

}  // namespace

bool Framer::feed(const char* data, size_t size) {
  if (bad_) return false;
  // Drop what was taken before growing, so the buffer never holds more than
  // the unread part plus this read.
  if (pos_ > 0 && (pos_ == buf_.size() || pos_ >= buf_.size() / 2)) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  buf_.append(data, size);
  check_header();
  return !bad_;
}

bool Framer::next(Bytes& message) {
  if (bad_ || buffered() < 4) return false;
  const uint32_t len = read_be32(buf_.data() + pos_);
  if (buffered() - 4 < len) return false;
  message.assign(buf_, pos_ + 4, len);
  pos_ += 4 + size_t{len};
  if (pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  }
  check_header();
  return true;
}

// Looks at the length of the first message not yet taken as soon as it is
// there, so an oversized one is refused before its bytes pile up.
void Framer::check_header() {
  if (buffered() >= 4 && read_be32(buf_.data() + pos_) > cap_) {
    bad_ = true;
    buf_.clear();
    buf_.shrink_to_fit();
    pos_ = 0;
  }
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
