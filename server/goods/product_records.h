#pragma once
// sp.edb, the product catalogue: one record per product, looked up by name.
#include <optional>
#include <vector>

#include "platform/db/record_file.h"
#include "platform/text/text.h"

namespace hall {

struct ProductRecord {
  Text name;      // 名称
  Text category;  // 类别
  Text price;     // 单价, as typed
  Text unit;      // 单位
  Text picture;   // 图片: bare file name in pic\, or empty
};

RecordFile open_product_file();
ProductRecord read_product(RecordFile& f);  // the current record
// Every record in file order.
std::vector<ProductRecord> read_all_products();
// The first record in file order whose 名称 equals `name` byte for byte.
std::optional<ProductRecord> find_product(const Text& name);
// Moves `f` to that record; false (at the end) when none has the name.
bool seek_product(RecordFile& f, const Text& name);
// program folder + "\pic\" + 图片.
Text product_picture_path(const Text& picture);

}  // namespace hall
