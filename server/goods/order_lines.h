#pragma once
// The lines of a PurchaseOrder payload.
#include <vector>

#include "platform/text/text.h"

namespace hall {

struct OrderLine {
  Text machine;
  Text product;
  Text quantity;
};

// `elements` is the payload after "购买√" split at "√": every full triple is
// one line, in order; one or two elements left over are ignored.
std::vector<OrderLine> order_lines(const std::vector<Text>& elements);

}  // namespace hall
