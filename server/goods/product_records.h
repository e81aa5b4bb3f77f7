#pragma once
// sp.edb, the product catalogue: one record per product, looked up by name.
#include <optional>
#include <string>
#include <unordered_map>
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
// Moves `f` to that record; false (at the end) when none has the name.
bool seek_product(RecordFile& f, const Text& name);
// program folder + "\pic\" + 图片.
Text product_picture_path(const Text& picture);

// How long what the shop's requests found in sp.edb and pic\ is taken as
// it is without looking again: a café cannot tell a change seen a second
// later from one seen at once, and a request then makes no system call
// of its own.
constexpr int64_t kShopFilesLookAgainMs = 1000;

// The shop's lookups, for requests that come again and again: sp.edb is
// read whole once and again only when it has changed (db_change_stamp),
// and the file a picture name finds in pic\ is looked up again only when
// the folder's entries have changed. Both are looked at once a
// kShopFilesLookAgainMs at most (`now_ms` on the program's clock).
class ProductLookup {
 public:
  // The first record in file order whose 名称 equals `name` byte for
  // byte; nullptr when none has it (valid until the next call).
  const ProductRecord* find(const Text& name, int64_t now_ms);
  // The file on disk that product_picture_path(picture) names.
  std::string picture_path(const Text& picture, int64_t now_ms);

 private:
  void refresh();

  int64_t looked_ms_ = 0;      // at sp.edb's stamp
  bool looked_ = false;
  int64_t pic_looked_ms_ = 0;  // at pic\'s stamp
  bool pic_looked_ = false;
  Text path_;           // sp.edb as the program names it
  std::string native_;  // and as found on disk
  std::string stamp_;   // of the file products_ was read from
  std::vector<ProductRecord> products_;
  std::unordered_map<std::string, size_t> first_of_name_;
  Text pic_folder_;
  std::string pic_native_;
  std::string pic_stamp_;
  std::unordered_map<std::string, std::string> pictures_;  // 图片 -> file on disk
};

}  // namespace hall
