#include "server/goods/product_records.h"

#include <unordered_map>

#include "platform/files/file_stamp.h"
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "server/core/record_files.h"

namespace hall {
namespace {

Text sp_edb_path() { return program_dir() + "\\edb\\sp.edb"_gbk; }

// Each record of an open sp.edb, in file order, in one pass.
std::vector<ProductRecord> products_in(RecordFile& f) {
  const Text names[] = {"名称"_gbk, "类别"_gbk, "单价"_gbk, "单位"_gbk, "图片"_gbk};
  int column[5];
  for (int i = 0; i < 5; ++i) {
    column[i] = -1;
    for (size_t c = 0; c < f.fields().size(); ++c)
      if (text_equal_nocase(f.fields()[c], names[i])) column[i] = int(c);
  }
  std::vector<ProductRecord> out;
  for (std::vector<Text>& r : f.records()) {
    auto take = [&](int i) { return column[i] >= 0 ? std::move(r[size_t(column[i])]) : Text(); };
    out.push_back({take(0), take(1), take(2), take(3), take(4)});
  }
  return out;
}

}  // namespace

RecordFile open_product_file() { return open_record_file("sp.edb"_gbk); }

ProductRecord read_product(RecordFile& f) {
  return {db_read_field(f, "名称"_gbk), db_read_field(f, "类别"_gbk), db_read_field(f, "单价"_gbk),
          db_read_field(f, "单位"_gbk), db_read_field(f, "图片"_gbk)};
}

std::vector<ProductRecord> read_all_products() {
  RecordFile f = open_product_file();
  return products_in(f);
}

bool seek_product(RecordFile& f, const Text& name) {
  db_first(f);
  return f.find_equal("名称"_gbk, name);
}

Text product_picture_path(const Text& picture) { return program_dir() + "\\pic\\"_gbk + picture; }

namespace {

// Whether the look taken at `*looked_ms` is due again; if so it counts as
// taken now.
bool look_due(bool* looked, int64_t* looked_ms, int64_t now_ms) {
  if (*looked && now_ms >= *looked_ms && now_ms - *looked_ms < kShopFilesLookAgainMs) return false;
  *looked = true;
  *looked_ms = now_ms;
  return true;
}

}  // namespace

const ProductRecord* ProductLookup::find(const Text& name, int64_t now_ms) {
  if (look_due(&looked_, &looked_ms_, now_ms)) refresh();
  auto it = first_of_name_.find(name.gbk());
  return it == first_of_name_.end() ? nullptr : &products_[it->second];
}

void ProductLookup::refresh() {
  Text path = sp_edb_path();
  if (path != path_) {
    path_ = path;
    native_ = native_path(path);
    stamp_.clear();
  }
  std::string stamp = db_change_stamp(native_);
  if (stamp.empty()) {
    // Gone from where it was found: look the name up again.
    native_ = native_path(path);
    stamp = db_change_stamp(native_);
  }
  if (!stamp.empty() && stamp == stamp_) return;
  // The stamp is taken before the read: a change committed in between is
  // read now and seen as a change again at the next look.
  RecordFile f = db_open(native_, database_password());
  products_ = products_in(f);
  first_of_name_.clear();
  for (size_t i = 0; i < products_.size(); ++i) first_of_name_.try_emplace(products_[i].name.gbk(), i);
  // A file that does not open is tried again at the next look.
  stamp_ = f.is_open() ? stamp : std::string();
}

std::string ProductLookup::picture_path(const Text& picture, int64_t now_ms) {
  Text folder = program_dir() + "\\pic"_gbk;
  if (folder != pic_folder_) {
    pic_folder_ = folder;
    pic_native_ = native_path(folder);
    pic_stamp_.clear();
    pictures_.clear();
    pic_looked_ = false;
  }
  // Which file a name finds (exact, GBK spelling, any case) changes only
  // with the folder's entries.
  if (look_due(&pic_looked_, &pic_looked_ms_, now_ms)) {
    FileStamp now;
    bool there = file_stamp(pic_native_, &now);
    if (!there || !now.settled) pic_native_ = native_path(folder);
    // A stamp of a change under way stands for nothing: names are looked
    // up again at the next look whatever it shows then.
    std::string stamp = there && now.settled ? now.bytes : std::string();
    if (stamp.empty() || stamp != pic_stamp_) pictures_.clear();
    pic_stamp_ = std::move(stamp);
  }
  auto [it, fresh] = pictures_.try_emplace(picture.gbk());
  if (fresh) it->second = native_path(product_picture_path(picture));
  return it->second;
}

}  // namespace hall
