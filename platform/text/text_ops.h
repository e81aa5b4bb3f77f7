#pragma once
// Byte-counting text operations. Positions are 1-based where a result is a
// position (0 = not found), as the console logic expects; lengths are bytes.
//
// Searches are character-aware. A GBK character is one byte (ASCII) or two
// (lead 81-FE, trail 40-7E or 80-FE); names from disk may also hold the
// four-byte sequences of GB18030 (81-FE 30-39 81-FE 30-39). A match counts
// only where a character starts and ends: "√" (A1 CC) is never found across
// 小太阳 (D0 A1 | CC AB), nor "\" (5C) inside 誠 (D5 5C). Cuts (left, right,
// mid) count bytes as given; positions from the searches are always on a
// character boundary.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace hall {

// The number of bytes of the character that starts at byte `i` (0-based) of
// `gbk`: 2 or 4 as above, otherwise 1 (ASCII, a byte no character starts
// with, a lead byte without a valid trail). 0 at or past the end.
size_t gbk_char_size(std::string_view gbk, size_t i);

size_t text_byte_length(const Text& t);
Text text_left(const Text& t, long n);
Text text_right(const Text& t, long n);
// start is 1-based; bytes past the end are not taken.
Text text_mid(const Text& t, long start, long n);
// 1-based position of needle at or after start (1-based), 0 when absent.
size_t text_find(const Text& hay, const Text& needle, size_t start = 1);
// 1-based position of the last occurrence, 0 when absent.
size_t text_find_last(const Text& hay, const Text& needle);
// The text begins / ends with whole characters equal to `part` (bytes
// compared exactly; an empty part always matches).
bool text_starts_with(const Text& t, const Text& part);
bool text_ends_with(const Text& t, const Text& part);
// Every occurrence, matched ignoring ASCII case.
Text text_replace(const Text& t, const Text& from, const Text& to);
// A leading separator gives an empty first piece; an empty text gives none.
std::vector<Text> text_split(const Text& t, const Text& sep);
// Removes leading and trailing ASCII blanks (space, tab, CR, LF) and the
// GBK full-width space A1 A1.
Text text_trim(const Text& t);
// ASCII letters only: a GBK trail byte is never changed.
Text text_upper(const Text& t);
Text text_lower(const Text& t);
Text text_repeat(const Text& t, long count);
bool text_equal_nocase(const Text& a, const Text& b);

// Numbers and their text forms.
Text to_text(long long n);
inline Text to_text(int n) { return to_text(static_cast<long long>(n)); }
inline Text to_text(long n) { return to_text(static_cast<long long>(n)); }
inline Text to_text(size_t n) { return to_text(static_cast<long long>(n)); }
// Shortest decimal form: 12.5 -> "12.5", 3.0 -> "3", at most 10 decimals.
Text to_text(double x);
// Leading blanks, an optional sign, then digits up to the first non-digit:
// "4 " -> 4, " 4" -> 4, "05" -> 5, "12ab" -> 12, "abc" -> 0.
long long to_int(const Text& t);
// Like to_int with an optional fraction ("12.50" -> 12.5, "x" -> 0).
double to_number(const Text& t);

// Bytes are the same raw string; these mirror the text operations.
inline Bytes to_bytes(const Text& t) { return t.gbk(); }
inline Text to_text(const Bytes& b) { return Text::from_gbk(b); }
size_t bytes_length(const Bytes& b);
Bytes bytes_left(const Bytes& b, long n);
Bytes bytes_right(const Bytes& b, long n);
Bytes bytes_mid(const Bytes& b, long start, long n);  // start 1-based

double num_floor(double x);
// Half away from zero, as a café cashier rounds.
double num_round(double x, int decimals = 0);
void random_seed(uint64_t seed);
void random_seed();  // from the time and the process
long long random_int(long long lo, long long hi);  // both bounds included
void array_sort(std::vector<long long>& v, bool ascending = true);

}  // namespace hall
