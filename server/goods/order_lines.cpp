/*
 * Turns split order elements into lines of three elements each.
 */
#include "server/goods/order_lines.h"

namespace hall {

std::vector<OrderLine> order_lines(const std::vector<Text>& e) {
  std::vector<OrderLine> out;
  // Seven elements give two lines.
  for (size_t k = 0; k + 3 <= e.size(); k += 3) out.push_back({e[k], e[k + 1], e[k + 2]});
  return out;
}

}  // namespace hall
