/*
 * Builds and reads messages made of a GBK tag followed by payload bytes. Matching compares a
 * leading slice, and reading the payload of a short arrival gives an empty result.
 */
#include "shared/hall_message.h"

namespace hall {

bool match_tag(const Bytes& arrival, const Text& tag, size_t width) {
  const Bytes head = arrival.substr(0, width);
  return head == tag.gbk();
}

Bytes message_payload(const Bytes& arrival, size_t skip) {
  return skip >= arrival.size() ? Bytes{} : arrival.substr(skip);
}

Text message_text_payload(const Bytes& arrival, const Text& tag) {
  return Text::from_gbk(message_payload(arrival, tag.size()));
}

Bytes make_message(const Text& tag, const Bytes& payload) { return tag.gbk() + payload; }

}  // namespace hall
