#include "server/goods/product_records.h"

#include "platform/files/files.h"
#include "server/core/record_files.h"

namespace hall {

RecordFile open_product_file() { return open_record_file("sp.edb"_gbk); }

ProductRecord read_product(RecordFile& f) {
  return {db_read_field(f, "名称"_gbk), db_read_field(f, "类别"_gbk), db_read_field(f, "单价"_gbk),
          db_read_field(f, "单位"_gbk), db_read_field(f, "图片"_gbk)};
}

std::vector<ProductRecord> read_all_products() {
  RecordFile f = open_product_file();
  std::vector<ProductRecord> out;
  for (db_first(f); !db_at_end(f); db_skip(f)) out.push_back(read_product(f));
  return out;
}

bool seek_product(RecordFile& f, const Text& name) {
  db_first(f);
  return f.find_equal("名称"_gbk, name);
}

std::optional<ProductRecord> find_product(const Text& name) {
  RecordFile f = open_product_file();
  if (!seek_product(f, name)) return std::nullopt;
  return read_product(f);
}

Text product_picture_path(const Text& picture) { return program_dir() + "\\pic\\"_gbk + picture; }

}  // namespace hall
