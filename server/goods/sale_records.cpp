#include "server/goods/sale_records.h"

#include "platform/text/date_time.h"

namespace hall {

Text sale_date_of(const Text& order_time) {
  return time_to_text(text_to_time(order_time), TimePart::date);
}

bool SaleFilter::matches(const Text& sale_time, const Text& product_name) const {
  // Text orders by std::string, whose comparison takes bytes as unsigned
  // and puts a prefix first: the byte order the period needs.
  if (sale_time < from || sale_time > to) return false;
  return product.empty() || product_name == product;
}

}  // namespace hall
