#pragma once
// List text in which every element is preceded by "√" (GBK A1 CC), with no
// trailing separator, no line break and no escaping.
//
// The one reading of such a list, for every reader on the server and in the
// clients (service requests, the song list and play list, edb.dat, the
// catalogue and orders of the shop channel, the client list, the dedication
// targets): "√" counts only at a character boundary. In 小太阳 (D0 A1 | CC
// AB), 小甜甜, 选题 or 病态 the bytes A1 CC straddle two characters and are
// part of the element (text_split is character-aware).
#include <vector>

#include "platform/text/text.h"

namespace hall {

const Text& tick_separator();  // "√"

Text tick_list_write(const std::vector<Text>& elements);
// Appends one element ("√" + element) to a list text.
void tick_list_append(Text& list, const Text& element);
// The elements: every piece after the first, which is the empty text in
// front of the first "√" and is always skipped.
std::vector<Text> tick_list_read(const Text& list);
// Every piece, the empty first one included (the dedication combo's items).
std::vector<Text> tick_list_pieces(const Text& list);

}  // namespace hall
