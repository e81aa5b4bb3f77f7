#pragma once
// What one PC may add to the order list. A shopmenu order holds one line
// per product of the catalogue at most, and a PC does not order more than
// staff can work through: beyond that its lines are refused (and written to
// stderr), while other PCs' orders are taken in full.
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/goods/order_lines.h"

namespace hall {

// Rows one client address may have in the order list at once.
constexpr size_t kMaxListedRowsPerAddress = 200;
// Machine names one client address may order under.
constexpr size_t kMaxNamesPerAddress = 4;

class OrderBounds {
 public:
  // Of an order's `lines` from `address` (a peer "ip:port"), the ones to
  // take: at most `catalogue_size` lines (1 for an empty catalogue), and no
  // more than leave the address's listed rows within their bound.
  // `listed_rows(names)` counts the order list's rows of these machines.
  std::vector<OrderLine> admit(const std::string& address, std::vector<OrderLine> lines,
                               size_t catalogue_size,
                               const std::function<size_t(const std::set<Text>&)>& listed_rows);

 private:
  std::map<std::string, std::set<Text>> names_of_;  // by ip
};

}  // namespace hall
