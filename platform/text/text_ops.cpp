/*
 * Implements the byte-counting text and number helpers declared alongside, plus one shared random
 * generator. Character awareness comes from gbk_char_size, which every boundary walk uses.
 * boundary_from rounds an offset up to a character start, and find_whole accepts a raw byte match
 * only when both its ends are boundaries, so searches, splits, replacements and prefix tests never
 * match half a character. Cuts by count go through the clamp helpers, which serve Text and Bytes
 * alike.
 */
#include "platform/text/text_ops.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <random>
#include <unistd.h>

namespace hall {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Maps every ASCII letter that stands alone: the bytes of a double-byte or
// four-byte character (a trail byte may look like a letter) stay as they are.
template <typename F>
std::string map_ascii(const std::string& s, F f) {
  std::string out = s;
  for (size_t i = 0; i < out.size();) {
    size_t n = gbk_char_size(out, i);
    // A multi-byte character is stepped over whole: in D0 41 the trail byte 41 is not lowered to
    // 61.
    if (n == 1) out[i] = f(out[i]);
    i += n;
  }
  return out;
}

// The first character boundary of `hay` at or after byte `from`.
size_t boundary_from(const std::string& hay, size_t from) {
  // Walks from byte 0 on every call and returns the size when `from` is past the end. For 61 D0 A1
  // CC AB with from 2, b goes 0, 1, 3, and 3 is returned.
  size_t b = 0;
  while (b < from && b < hay.size()) b += gbk_char_size(hay, b);
  return b;
}

// The first byte offset at or after `from` (a character boundary) where
// `needle` matches whole characters of `hay`: it starts and ends on a
// character boundary. npos when there is none.
size_t find_whole(const std::string& hay, const std::string& needle, size_t from) {
  if (needle.empty()) return std::string::npos;
  size_t b = from;  // always a character boundary
  // b only moves forward across candidates, which needs `from` to be a boundary. Searching A1 CC
  // in D0 A1 CC AB finds byte 1, b steps from 0 to 2, the match is rejected, and npos comes back.
  for (size_t p = hay.find(needle, b); p != std::string::npos; p = hay.find(needle, p + 1)) {
    while (b < p) b += gbk_char_size(hay, b);
    if (b != p) continue;  // inside a character
    size_t e = p;
    while (e < p + needle.size()) e += gbk_char_size(hay, e);
    if (e == p + needle.size()) return p;
  }
  return std::string::npos;
}

std::string clamp_left(const std::string& s, long n) {
  if (n <= 0) return {};
  return s.substr(0, std::min<size_t>(static_cast<size_t>(n), s.size()));
}
std::string clamp_right(const std::string& s, long n) {
  if (n <= 0) return {};
  size_t k = std::min<size_t>(static_cast<size_t>(n), s.size());
  return s.substr(s.size() - k);
}
std::string clamp_mid(const std::string& s, long start, long n) {
  // A start below 1 counts as 1, and substr clips a count past the end: ("abcdef", 0, 3) gives
  // "abc", ("abcdef", 5, 9) gives "ef", and a start past the size gives nothing.
  if (start < 1) start = 1;
  if (n <= 0 || static_cast<size_t>(start) > s.size()) return {};
  return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n));
}

bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::mt19937_64& rng() {
  static std::mt19937_64 g(std::random_device{}());
  return g;
}
std::mutex& rng_mu() {
  static std::mutex m;
  return m;
}

}  // namespace

size_t text_byte_length(const Text& t) { return t.size(); }
Text text_left(const Text& t, long n) { return Text::from_gbk(clamp_left(t.gbk(), n)); }
Text text_right(const Text& t, long n) { return Text::from_gbk(clamp_right(t.gbk(), n)); }
Text text_mid(const Text& t, long start, long n) { return Text::from_gbk(clamp_mid(t.gbk(), start, n)); }

size_t gbk_char_size(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = at(i);
  if (c < 0x81 || c > 0xFE || i + 1 >= s.size()) return 1;
  unsigned char t = at(i + 1);
  // A digit second byte marks a four-byte sequence; if bytes three and four do not fit, the lead
  // stands alone as one byte, as does a lead in the last byte.
  if (t >= 0x30 && t <= 0x39) {
    bool four = i + 3 < s.size() && at(i + 2) >= 0x81 && at(i + 2) <= 0xFE && at(i + 3) >= 0x30 &&
                at(i + 3) <= 0x39;
    return four ? 4 : 1;
  }
  return (t >= 0x40 && t <= 0xFE && t != 0x7F) ? 2 : 1;
}

size_t text_find(const Text& hay, const Text& needle, size_t start) {
  if (start < 1) start = 1;
  if (needle.empty() || start > hay.size()) return 0;
  // The 1-based start becomes a 0-based offset rounded up to a character start: in 61 D6 D0 62,
  // searching 62 from 3 begins at offset 3 and returns 4.
  size_t p = find_whole(hay.gbk(), needle.gbk(), boundary_from(hay.gbk(), start - 1));
  return p == std::string::npos ? 0 : p + 1;
}

size_t text_find_last(const Text& hay, const Text& needle) {
  size_t last = 0;
  // Each search after a match starts one character past it, so overlapping matches count: "aa" in
  // "aaa" matches at 0 and at 1, giving 2.
  for (size_t p = find_whole(hay.gbk(), needle.gbk(), 0); p != std::string::npos;
       p = find_whole(hay.gbk(), needle.gbk(), p + gbk_char_size(hay.gbk(), p)))
    last = p + 1;
  return last;
}

bool text_starts_with(const Text& t, const Text& part) {
  if (part.empty()) return true;
  // Equal bytes are not enough. For t 61 D0 A1 and part 61 D0, boundary_from(t, 2) is 3, so the
  // prefix ends inside a character and the answer is false.
  return t.size() >= part.size() && t.gbk().compare(0, part.size(), part.gbk()) == 0 &&
         boundary_from(t.gbk(), part.size()) == part.size();
}

bool text_ends_with(const Text& t, const Text& part) {
  if (part.empty()) return true;
  if (t.size() < part.size()) return false;
  size_t want = t.size() - part.size();
  return boundary_from(t.gbk(), want) == want &&
         t.gbk().compare(want, part.size(), part.gbk()) == 0;
}

bool text_equal_nocase(const Text& a, const Text& b) {
  return a.size() == b.size() && text_lower(a) == text_lower(b);
}

Text text_replace(const Text& t, const Text& from, const Text& to) {
  if (from.empty()) return t;
  const std::string& s = t.gbk();
  // Lower case keeps every byte where it is and every character boundary.
  const std::string low = text_lower(t).gbk();
  const std::string pat = text_lower(from).gbk();
  std::string out;
  size_t i = 0;
  while (true) {
    // Matches are found in the lowered copies while bytes are taken from the original, which works
    // because both have the same offsets. The search resumes after each match, so "Abab" with from
    // "AB" and to "x" gives "xx".
    size_t p = find_whole(low, pat, i);
    if (p == std::string::npos) break;
    out.append(s, i, p - i);
    out += to.gbk();
    i = p + pat.size();
  }
  out.append(s, i, std::string::npos);
  return Text::from_gbk(out);
}

std::vector<Text> text_split(const Text& t, const Text& sep) {
  std::vector<Text> out;
  if (t.empty()) return out;
  if (sep.empty()) {
    out.push_back(t);
    return out;
  }
  const std::string& s = t.gbk();
  size_t i = 0;
  // Empty pieces are kept: "a,,b" on "," gives a, an empty piece and b, and "a," gives a and an
  // empty last piece.
  while (true) {
    size_t p = find_whole(s, sep.gbk(), i);
    if (p == std::string::npos) {
      out.push_back(Text::from_gbk(s.substr(i)));
      break;
    }
    out.push_back(Text::from_gbk(s.substr(i, p - i)));
    i = p + sep.size();
  }
  return out;
}

Text text_trim(const Text& t) {
  const std::string& s = t.gbk();
  size_t b = 0, e = s.size();
  // Blanks and A1 A1 pairs may alternate, so each end loops until neither is there.
  while (b < e) {
    if (is_blank(static_cast<unsigned char>(s[b]))) ++b;
    else if (e - b >= 2 && static_cast<unsigned char>(s[b]) == 0xA1 &&
             static_cast<unsigned char>(s[b + 1]) == 0xA1) b += 2;
    else break;
  }
  while (e > b) {
    if (is_blank(static_cast<unsigned char>(s[e - 1]))) --e;
    else if (e - b >= 2 && static_cast<unsigned char>(s[e - 2]) == 0xA1 &&
             static_cast<unsigned char>(s[e - 1]) == 0xA1) e -= 2;
    else break;
  }
  return Text::from_gbk(s.substr(b, e - b));
}

Text text_upper(const Text& t) { return Text::from_gbk(map_ascii(t.gbk(), ascii_upper)); }
Text text_lower(const Text& t) { return Text::from_gbk(map_ascii(t.gbk(), ascii_lower)); }

Text text_repeat(const Text& t, long count) {
  std::string out;
  for (long i = 0; i < count; ++i) out += t.gbk();
  return Text::from_gbk(out);
}

Text to_text(long long n) { return Text::from_gbk(std::to_string(n)); }

Text to_text(double x) {
  if (std::isnan(x) || std::isinf(x)) return Text::from_gbk("0");
  // Whole numbers under 1e15 take the integer path, so 3.0 gives "3". Others print with ten
  // decimals and then lose their trailing zeros and a bare dot.
  if (x == std::floor(x) && std::fabs(x) < 1e15) return to_text(static_cast<long long>(x));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10f", x);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative such as -1e-11 prints as -0.0000000000 and strips down to -0, which becomes 0.
  if (s == "-0") s = "0";
  return Text::from_gbk(s);
}

long long to_int(const Text& t) {
  const std::string& s = t.gbk();
  size_t i = 0;
  while (i < s.size() && is_blank(static_cast<unsigned char>(s[i]))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    int d = s[i] - '0';
    if (v > (INT64_MAX - d) / 10) {  // saturate instead of overflowing
      v = INT64_MAX;
      break;
    }
    v = v * 10 + d;
  }
  // A negative overflow saturates too, at -INT64_MAX; a sign with no digits gives 0.
  return neg ? -v : v;
}

double to_number(const Text& t) {
  const std::string& s = t.gbk();
  size_t i = 0;
  while (i < s.size() && is_blank(static_cast<unsigned char>(s[i]))) ++i;
  std::string num;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) num += s[i++];
  bool dot = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') num += c;
    else if (c == '.' && !dot) { dot = true; num += c; }
    else break;
  }
  // Text with no digits gives 0 here. Input that still reaches stod and makes it throw, such as
  // "-." or hundreds of digits past double range, also gives 0.
  if (num.empty() || num == "-" || num == "+" || num == "." ) return 0;
  try {
    return std::stod(num);
  } catch (...) {
    return 0;
  }
}

size_t bytes_length(const Bytes& b) { return b.size(); }
Bytes bytes_left(const Bytes& b, long n) { return clamp_left(b, n); }
Bytes bytes_right(const Bytes& b, long n) { return clamp_right(b, n); }
Bytes bytes_mid(const Bytes& b, long start, long n) { return clamp_mid(b, start, n); }

double num_floor(double x) { return std::floor(x); }
double num_round(double x, int decimals) {
  double f = std::pow(10.0, decimals);
  // std::round goes half away from zero, and negative decimals round to tens and above: (1234, -2)
  // gives round(12.34) / 0.01 = 1200.
  return std::round(x * f) / f;
}

void random_seed(uint64_t seed) {
  std::lock_guard<std::mutex> l(rng_mu());
  rng().seed(seed);
}
void random_seed() {
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  // The process id goes into the high half, so two processes seeded on the same tick still differ.
  random_seed(static_cast<uint64_t>(now) ^ (static_cast<uint64_t>(getpid()) << 32));
}
long long random_int(long long lo, long long hi) {
  // Reversed bounds are swapped, so (5, 1) draws from 1 to 5.
  if (hi < lo) std::swap(lo, hi);
  std::lock_guard<std::mutex> l(rng_mu());
  return std::uniform_int_distribution<long long>(lo, hi)(rng());
}
void array_sort(std::vector<long long>& v, bool ascending) {
  if (ascending) std::sort(v.begin(), v.end());
  else std::sort(v.begin(), v.end(), std::greater<>());
}

}  // namespace hall
