#pragma once
// System text: GBK bytes. Every length and position counts bytes, never
// characters. Kept apart from std::string (UTF-8) and QString so the two
// encodings cannot mix by accident; conversions happen only at the edges.
#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace hall {

// Raw bytes (message payloads, file contents, pictures).
using Bytes = std::string;

class Text {
 public:
  Text() = default;
  // Takes GBK bytes as they are.
  static Text from_gbk(std::string_view gbk) { Text t; t.bytes_.assign(gbk); return t; }
  // Converts UTF-8 (GB18030 at the edge); bytes that are not UTF-8 become '?'.
  static Text from_utf8(std::string_view utf8);

  const std::string& gbk() const { return bytes_; }
  std::string to_utf8() const;
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

  Text& operator+=(const Text& o) { bytes_ += o.bytes_; return *this; }
  friend Text operator+(Text a, const Text& b) { a += b; return a; }
  friend bool operator==(const Text&, const Text&) = default;
  friend auto operator<=>(const Text& a, const Text& b) { return a.bytes_ <=> b.bytes_; }

 private:
  std::string bytes_;
};

// "呼叫成功"_gbk: a UTF-8 source literal turned into GBK bytes.
Text operator""_gbk(const char* utf8, size_t len);

// gtest and logs show the UTF-8 form.
void PrintTo(const Text& t, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const Text& t);

// GB18030 is a superset of GBK: GBK bytes keep their meaning, and every
// Unicode file name survives the round trip.
std::string gbk_to_utf8(std::string_view gbk);
std::string utf8_to_gbk(std::string_view utf8);
// Well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view s);

}  // namespace hall

template <>
struct std::hash<hall::Text> {
  size_t operator()(const hall::Text& t) const noexcept { return std::hash<std::string>{}(t.gbk()); }
};
