/*
 * Splits the demo product list into lines and each line into tab-separated fields. Each accepted
 * line becomes one five-field DemoProduct, and each rejected line becomes a numbered problem.
 */
#include "tools/demo_content/demo_products.h"

#include <sstream>

namespace hall {
namespace {

constexpr size_t kFieldCount = 5;  // 名称 类别 单价 单位 图片

std::vector<std::string> split_tabs(const std::string& line) {
  // Starts with one field, so an empty line gives {""} and "a\t\tb" gives {"a", "", "b"}.
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

}  // namespace

DemoProductList parse_demo_products(const std::string& utf8_content) {
  DemoProductList list;
  std::istringstream in(utf8_content);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before any skip, so problem numbers are the file's own line numbers.
    ++number;
    // Drops the CR left by CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields = split_tabs(line);
    if (fields.size() > kFieldCount) {
      list.problems.push_back("line " + std::to_string(number) + ": more than 5 fields");
      continue;
    }
    if (fields[0].empty()) {
      list.problems.push_back("line " + std::to_string(number) + ": no product name");
      continue;
    }
    fields.resize(kFieldCount);  // a short line leaves the last fields empty
    DemoProduct product;
    for (const auto& f : fields) product.push_back(Text::from_utf8(f));
    list.products.push_back(std::move(product));
  }
  return list;
}

}  // namespace hall
