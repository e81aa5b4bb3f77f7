#include "server/goods/order_bounds.h"

#include <algorithm>
#include <cstdio>

#include "platform/net/client_address.h"

namespace hall {

std::vector<OrderLine> OrderBounds::admit(const std::string& address, std::vector<OrderLine> lines,
                                          size_t catalogue_size, const RowCounter& listed_rows) {
  const std::string ip = client_of_peer(Text::from_gbk(address)).gbk();
  std::set<Text>& names = names_of_[ip];
  const size_t asked = lines.size();
  const size_t per_order = std::max<size_t>(catalogue_size, 1);
  size_t listed = 0;
  const std::map<Text, size_t> rows = listed_rows(names);
  for (auto name = names.begin(); name != names.end();) {
    auto found = rows.find(*name);
    if (found == rows.end() || found->second == 0) {
      name = names.erase(name);
    } else {
      listed += found->second;
      ++name;
    }
  }
  size_t room = listed < kMaxListedRowsPerAddress ? kMaxListedRowsPerAddress - listed : 0;
  room = std::min(room, per_order);

  std::vector<OrderLine> taken;
  for (OrderLine& line : lines) {
    if (taken.size() == room) break;
    if (line.machine.size() > kMaxOrderMachineBytes || line.product.size() > kMaxOrderProductBytes ||
        line.quantity.size() > kMaxOrderQuantityBytes)
      continue;
    if (!names.count(line.machine)) {
      if (names.size() >= kMaxNamesPerAddress) continue;
      names.insert(line.machine);
    }
    taken.push_back(std::move(line));
  }
  if (names.empty()) names_of_.erase(ip);
  if (taken.size() < asked) {
    std::fprintf(stderr, "hallserver: 订单行过多: %s 的订单有 %zu 行, 收下 %zu 行\n", ip.c_str(),
                 asked, taken.size());
    std::fflush(stderr);
  }
  return taken;
}

}  // namespace hall
