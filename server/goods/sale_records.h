#pragma once
// SaleRecord, the record of xs.edb: one processed order row.
#include "platform/text/text.h"

namespace hall {

// Fields of xs.edb, in order: 机号, 商品名称, 单价, 数量, 单位, 时间.

// The 时间 stored for a sale: the day of the order row's date-time text,
// as a date text ("2026-12-12"). An unreadable text gives the date of the
// zero time.
Text sale_date_of(const Text& order_time);

// Which sales the sales window lists or deletes: 时间 within [from, to]
// comparing texts byte by byte as unsigned, both ends included; and, when
// `product` is not empty, 商品名称 equal to it byte for byte.
struct SaleFilter {
  Text from;
  Text to;
  Text product;
  bool matches(const Text& sale_time, const Text& product_name) const;
};

}  // namespace hall
