#include "server/core/upload/upload_name.h"

#include <string>

#include "platform/files/files.h"
#include "platform/text/text_ops.h"

namespace hall {

bool is_gbk_name(const Text& name) {
  const std::string& s = name.gbk();
  for (size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead < 0x81 || lead > 0xFE || i + 1 == s.size()) return false;
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    if (trail < 0x40 || trail == 0x7F || trail > 0xFE) return false;
    i += 2;
  }
  // The disk holds the name in UTF-8: it must come back as the same bytes.
  return Text::from_utf8(name.to_utf8()) == name;
}

bool is_bare_upload_name(const Text& name) {
  // 200 GBK bytes may be 300 on disk: refuse here what the write cannot store.
  return name.size() <= kMaxUploadNameBytes && is_gbk_name(name) && is_bare_name(name) &&
         file_name_storable(name);
}

Text upload_path(const Text& upload_folder, const Text& name) {
  // The file layer collapses the doubled separator of a folder that already
  // ends in one.
  return upload_folder + Text::from_gbk("\\") + name;
}

}  // namespace hall
