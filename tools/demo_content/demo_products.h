#pragma once
// The demo product list (assets/demo/products.txt): UTF-8, one product a
// line, tab-separated in the order of the product record's fields
// (名称 类别 单价 单位 图片). Blank lines and lines starting with '#' are
// skipped.
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace hall {

// One product: its record values, GBK, in field order (always five).
using DemoProduct = std::vector<Text>;

struct DemoProductList {
  std::vector<DemoProduct> products;  // in file order
  std::vector<std::string> problems;  // lines that were skipped, and why
};

DemoProductList parse_demo_products(const std::string& utf8_content);

}  // namespace hall
