/*
 * Reads an ID3v1 tag from the last 128 bytes of a file, either through the platform file calls or
 * from a native path. tag_in requires the block to start with "TAG" in any case. It then takes two
 * 30-byte fields, at the standard artist and album offsets 33 and 63.
 */
#include "server/songs/id3v1_tag.h"

#include "platform/files/files.h"
#include "platform/text/text_ops.h"

namespace hall {
namespace {

constexpr int kTagSize = 128;

Text tag_field(const Bytes& block, long offset, long size) {
  // The offset counts from zero; adding 1 turns it into the position that bytes_mid takes.
  Bytes field = bytes_mid(block, offset + 1, size);
  size_t zero = field.find('\0');
  if (zero != Bytes::npos) field.resize(zero);
  return text_trim(to_text(field));
}

}  // namespace

// The tag in a file's last 128 bytes, if they hold one.
std::optional<Id3v1Tag> tag_in(const Bytes& block) {
  // A short block, such as a failed or partial read, yields no tag.
  if (block.size() < kTagSize) return std::nullopt;
  if (text_upper(to_text(bytes_left(block, 3))) != "TAG"_gbk) return std::nullopt;
  return Id3v1Tag{tag_field(block, 33, 30), tag_field(block, 63, 30)};
}

std::optional<Id3v1Tag> read_id3v1_tag(const Text& path) {
  int f = file_open(path, OpenMode::read);
  // file_open reports failure as 0.
  if (f == 0) return std::nullopt;
  int64_t length = file_length(f);
  if (length < kTagSize) {
    file_close(f);
    return std::nullopt;
  }
  // Seeks to length - 128, so the block is exactly the file's final 128 bytes.
  file_seek(f, length - kTagSize);
  Bytes block = file_read_bytes(f, kTagSize);
  file_close(f);
  return tag_in(block);
}

std::optional<Id3v1Tag> read_id3v1_tag_native(const std::string& native) {
  Bytes block;
  if (!file_read_tail_native(native, kTagSize, &block)) return std::nullopt;
  return tag_in(block);
}

}  // namespace hall
