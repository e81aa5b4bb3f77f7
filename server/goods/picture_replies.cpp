#include "server/goods/picture_replies.h"

#include "platform/files/file_stamp.h"
#include "platform/files/files.h"
#include "platform/net/compression.h"
#include "platform/ui/image.h"
#include "server/goods/product_records.h"
#include "shared/hall_message.h"

namespace hall {
namespace {

// The memo holds the pictures of over two thousand products (a 50 KB photo
// gives a reply of about as much).
constexpr size_t kMemoBytes = 128u << 20;
// More files than any catalogue names: the looks are forgotten then.
constexpr size_t kMaxLooks = 100000;

Bytes packed_picture(const Bytes& picture) {
  Bytes jpeg = ui::image_to_jpeg(picture);
  return jpeg.empty() ? PictureReplies::not_found() : data_compress(make_message("图片"_gbk, jpeg));
}

}  // namespace

PictureReplies::PictureReplies() : memo_(kMemoBytes) {}

const Bytes& PictureReplies::not_found() {
  static const Bytes packed = data_compress(make_message("无找"_gbk));
  return packed;
}

const Bytes& PictureReplies::reply(const std::string& native_path, int64_t now_ms) {
  if (looks_.size() >= kMaxLooks && !looks_.count(native_path)) looks_.clear();
  auto [it, fresh] = looks_.try_emplace(native_path);
  Look& look = it->second;
  const bool due = fresh || now_ms < look.at_ms || now_ms - look.at_ms >= kShopFilesLookAgainMs;
  if (!due) {
    if (look.input.empty()) return not_found();
    if (const Bytes* kept = memo_.find(native_path, look.input)) return *kept;
  }
  look.at_ms = now_ms;
  return look_again(native_path, look);
}

// The file's stamp stands for its content only once the change is a while
// old (FileStamp::settled): a reply made from a file changed just now is
// kept as "unsettled" and made again at the next look.
const Bytes& PictureReplies::look_again(const std::string& native_path, Look& look) {
  FileStamp stamp;
  if (!file_stamp(native_path, &stamp) || stamp.is_folder) {
    look.input.clear();
    return not_found();
  }
  look.input = stamp.bytes + (stamp.settled ? "settled" : "changing");
  if (stamp.settled) {
    if (const Bytes* kept = memo_.find(native_path, look.input)) return *kept;
  }
  Bytes picture;
  if (file_read_native(native_path, &picture) != FileRead::read) {
    look.input.clear();
    return not_found();
  }
  Bytes packed = packed_picture(picture);
  memo_.keep(native_path, look.input, packed);
  if (const Bytes* kept = memo_.find(native_path, look.input)) return *kept;
  unkept_ = std::move(packed);  // too big for the memo: made again at each request
  return unkept_;
}

}  // namespace hall
