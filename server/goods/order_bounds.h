#pragma once
// What one PC may add to the order list. A shopmenu order holds one line
// per product of the catalogue at most, and a PC does not order more than
// staff can work through: beyond that its lines are refused (and stderr
// says why, once per PC, kind and minute), while other PCs' orders are
// taken in full.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/core/pc_tables/pc_table.h"
#include "server/core/pc_tables/refusal_log.h"
#include "server/goods/order_lines.h"

namespace hall {

// Rows one PC may have in the order list at once.
constexpr size_t kMaxListedRowsPerPc = 200;
// Machine names one PC may order under at once: a name counts while it has
// rows in the order list, so a renamed PC, or another PC given the address,
// is not held to names nobody waits on.
constexpr size_t kMaxNamesPerPc = 4;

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

  // Of an order's `lines` from `peer` ("ip:port"), the ones to take: at
  // most `catalogue_size` lines (1 for an empty catalogue), none with an
  // over-long field, and no more than leave the PC's listed rows and names
  // within their bounds. `now_ms` (the monotonic clock) paces the lines.
  std::vector<OrderLine> admit(const Text& peer, std::vector<OrderLine> lines, size_t catalogue_size,
                               const RowCounter& listed_rows, int64_t now_ms);

 private:
  PcTable<std::set<Text>> names_of_;  // by PC, the names it orders under
  RefusalLog refusals_;
};

}  // namespace hall
