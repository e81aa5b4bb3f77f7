#include "shared/tick_list.h"

#include "platform/text/text_ops.h"

namespace hall {

const Text& tick_separator() {
  static const Text sep = Text::from_gbk("\xA1\xCC");
  return sep;
}

Text tick_list_write(const std::vector<Text>& elements) {
  Text out;
  for (const Text& e : elements) tick_list_append(out, e);
  return out;
}

void tick_list_append(Text& list, const Text& element) {
  list += tick_separator();
  list += element;
}

std::vector<Text> tick_list_pieces(const Text& list) { return text_split(list, tick_separator()); }

std::vector<Text> tick_list_read(const Text& list) {
  std::vector<Text> pieces = tick_list_pieces(list);
  if (pieces.empty()) return pieces;
  // Readers skip the first piece: the empty text in front of the first "√".
  pieces.erase(pieces.begin());
  return pieces;
}

}  // namespace hall
