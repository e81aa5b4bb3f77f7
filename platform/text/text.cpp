#include "platform/text/text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace hall {
namespace {

// A conversion descriptor per thread and direction, opened once: opening
// one costs more than most conversions.
class Converter {
 public:
  Converter(const char* from, const char* to) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return cd_;
  }

 private:
  iconv_t cd_;
};

bool all_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// One conversion with iconv; a byte the source encoding does not accept is
// replaced by '?' so that bad input never stops a conversion. ASCII is the
// same in GB18030 and UTF-8.
std::string convert(std::string_view in, Converter& converter) {
  if (all_ascii(in) || !converter.ok()) return std::string(in);
  iconv_t cd = converter.get();
  std::string out;
  out.resize(in.size() * 4 + 8);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  size_t done = 0;
  while (src_left > 0) {
    char* dst = out.data() + done;
    size_t dst_left = out.size() - done;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    done = out.size() - dst_left;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {  // EILSEQ or EINVAL (truncated sequence at the end)
      if (out.size() - done < 1) out.resize(out.size() * 2);
      out[done++] = '?';
      ++src;
      --src_left;
    }
  }
  out.resize(done);
  return out;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80                   ? 1
               : (c >= 0xC2 && c <= 0xDF) ? 2
               : (c >= 0xE0 && c <= 0xEF) ? 3
               : (c >= 0xF0 && c <= 0xF4) ? 4
                                          : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if (!continuation(static_cast<unsigned char>(s[i + k]))) return false;
    unsigned char d = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) ||
        (c == 0xF4 && d > 0x8F))
      return false;
    i += n;
  }
  return true;
}

std::string gbk_to_utf8(std::string_view gbk) {
  thread_local Converter c("GB18030", "UTF-8");
  return convert(gbk, c);
}
std::string utf8_to_gbk(std::string_view utf8) {
  thread_local Converter c("UTF-8", "GB18030");
  return convert(utf8, c);
}

Text Text::from_utf8(std::string_view utf8) { return from_gbk(utf8_to_gbk(utf8)); }
std::string Text::to_utf8() const { return gbk_to_utf8(bytes_); }

Text operator""_gbk(const char* utf8, size_t len) {
  // Literals repeat in hot paths (tags); convert each once.
  static std::mutex mu;
  static std::unordered_map<std::string, std::string> cache;
  std::string key(utf8, len);
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, utf8_to_gbk(key)).first;
  return Text::from_gbk(it->second);
}

void PrintTo(const Text& t, std::ostream* os) { *os << '"' << t.to_utf8() << '"'; }
std::ostream& operator<<(std::ostream& os, const Text& t) { return os << t.to_utf8(); }

}  // namespace hall
