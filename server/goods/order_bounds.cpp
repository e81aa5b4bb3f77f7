/*
 * Decides which lines of one PC's order are taken. The PC's remembered machine names are first cut
 * down to those that still have rows in the order list, and those rows set the room left under
 * kMaxListedRowsPerPc. Lines are then taken in order until the catalogue's size or that room is
 * reached. Lines with an over-long field, or with a new name beyond kMaxNamesPerPc, are skipped.
 * Each kind of refusal is reported once, with the counts asked and taken.
 */
#include "server/goods/order_bounds.h"

#include <algorithm>

#include "platform/net/client_address.h"

namespace hall {

std::vector<OrderLine> OrderBounds::admit(const Text& peer, std::vector<OrderLine> lines,
                                          size_t catalogue_size, const RowCounter& listed_rows,
                                          int64_t now_ms) {
  const std::string pc = client_of_peer(peer).gbk();
  std::set<Text>& names = names_of_.heard_from(pc);
  const size_t asked = lines.size();
  // An empty catalogue still admits one line. A catalogue of 3 products caps an order at 3 lines.
  const size_t per_order = std::max<size_t>(catalogue_size, 1);
  size_t listed = 0;
  const std::map<Text, size_t> rows = listed_rows(names);
  // A name drops out once its rows are gone from the list, so only names with waiting rows count
  // toward kMaxNamesPerPc and toward listed.
  for (auto name = names.begin(); name != names.end();) {
    auto found = rows.find(*name);
    if (found == rows.end() || found->second == 0) {
      name = names.erase(name);
    } else {
      listed += found->second;
      ++name;
    }
  }
  // With 195 rows listed, room is 5, so an order of 8 lines yields 5 and then a refusal. At or
  // above 200, room is 0 and nothing is taken.
  const size_t room = listed < kMaxListedRowsPerPc ? kMaxListedRowsPerPc - listed : 0;

  // Why lines were refused, each said once a minute for this PC.
  std::set<const char*> why;
  std::vector<OrderLine> taken;
  for (OrderLine& line : lines) {
    // This check comes before the room check, so when both limits are hit at once the reason given
    // is 订单行过多.
    if (taken.size() == per_order) {
      why.insert("订单行过多");  // more lines than the catalogue has products
      break;
    }
    if (taken.size() == room) {
      why.insert("待处理的订单行过多");  // the PC's rows in the list are at their bound
      break;
    }
    // An over-long line is skipped, not ended on: later lines can still be taken.
    if (line.machine.size() > kMaxOrderMachineBytes || line.product.size() > kMaxOrderProductBytes ||
        line.quantity.size() > kMaxOrderQuantityBytes) {
      why.insert("订单行过长");
      continue;
    }
    if (!names.count(line.machine)) {
      if (names.size() >= kMaxNamesPerPc) {
        why.insert("订单机名过多");
        continue;
      }
      names.insert(line.machine);
    }
    taken.push_back(std::move(line));
  }
  // A PC left with no names is dropped from the table, not kept with an empty set.
  if (names.empty()) names_of_.forget(pc);
  for (const char* kind : why)
    refusals_.say_line(pc, kind,
                       std::string(kind) + ": " + pc + " 的订单有 " + std::to_string(asked) + " 行, 收下 " +
                           std::to_string(taken.size()) + " 行",
                       now_ms);
  return taken;
}

}  // namespace hall
