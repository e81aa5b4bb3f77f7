#pragma once
// The shop's reply to each picture request, made once per content of the
// picture file: converted to JPEG and compressed, or "无找" for a file that
// is missing or no picture. A file is looked at again once a
// kShopFilesLookAgainMs at most, so a warm request reads and stats nothing.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/text/text.h"
#include "server/goods/reply_memo.h"

namespace hall {

class PictureReplies {
 public:
  PictureReplies();

  // The compressed reply for the picture file at `native_path` (as
  // ProductLookup::picture_path gives it); `now_ms` on the program's clock.
  const Bytes& reply(const std::string& native_path, int64_t now_ms);

  // The compressed "无找", made once.
  static const Bytes& not_found();

 private:
  struct Look {
    int64_t at_ms = 0;
    std::string input;  // the memo's input for the reply then; empty: "无找"
  };
  const Bytes& look_again(const std::string& native_path, Look& look);

  ReplyMemo memo_;
  Bytes unkept_;
  std::unordered_map<std::string, Look> looks_;  // by file
};

}  // namespace hall
