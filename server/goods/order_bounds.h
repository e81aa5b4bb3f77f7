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
// Machine names one client address may order under at once: a name counts
// while it has rows in the order list, so a renamed PC, or another PC given
// the address, is not held to names nobody waits on.
constexpr size_t kMaxNamesPerAddress = 4;

// Longest machine name, product name and quantity an order line may carry,
// in GBK bytes: a host name is at most 64 bytes, a product name is typed by
// the staff, a quantity is a number. A longer one is not cut (that would be
// another name): the line is not taken.
constexpr size_t kMaxOrderMachineBytes = 64;
constexpr size_t kMaxOrderProductBytes = 255;
constexpr size_t kMaxOrderQuantityBytes = 16;

class OrderBounds {
 public:
  // The order list's rows of each of these machines.
  using RowCounter = std::function<std::map<Text, size_t>(const std::set<Text>&)>;

  // Of an order's `lines` from `address` (a peer "ip:port"), the ones to
  // take: at most `catalogue_size` lines (1 for an empty catalogue), none
  // with an over-long field, and no more than leave the address's listed
  // rows within their bound.
  std::vector<OrderLine> admit(const std::string& address, std::vector<OrderLine> lines,
                               size_t catalogue_size, const RowCounter& listed_rows);

 private:
  std::map<std::string, std::set<Text>> names_of_;  // by ip
};

}  // namespace hall
