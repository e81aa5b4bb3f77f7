#pragma once
// A message on the service, shop and title channels: a GBK tag directly
// followed by its payload. Receivers compare a fixed number of leading bytes.
#include "platform/text/text.h"

namespace hall {

// True when the first `width` bytes of the arrival (all of it when shorter)
// equal the tag's bytes and have the same length.
bool match_tag(const Bytes& arrival, const Text& tag, size_t width);
inline bool match_tag(const Bytes& arrival, const Text& tag) {
  return match_tag(arrival, tag, tag.size());
}

// The bytes after the first `skip` bytes (empty when the arrival is shorter).
Bytes message_payload(const Bytes& arrival, size_t skip);
// The payload after the tag's own length, as text.
Text message_text_payload(const Bytes& arrival, const Text& tag);

// A message ready to send: tag + payload.
Bytes make_message(const Text& tag, const Bytes& payload = {});
inline Bytes make_message(const Text& tag, const Text& payload) {
  return make_message(tag, payload.gbk());
}

}  // namespace hall
