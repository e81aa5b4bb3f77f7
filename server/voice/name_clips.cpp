#include "server/voice/name_clips.h"

#include "platform/text/text_ops.h"

namespace hall {
namespace {

constexpr int kClipWait = 400;
constexpr int kZoneWait = 500;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Only a byte that can name a recording by itself is ever looked up as a
// file: letters, digits and the signs a computer name may hold. Any other
// byte (half a Chinese character, a slash, a control byte) gets a silent
// slot with the same wait, so a name can never build a path.
Text clip_for_byte(char c) {
  if (is_letter(c) || is_digit(c) || c == '-' || c == '_') return Text::from_gbk(std::string(1, c) + ".wav");
  return Text{};
}

ClipStep digit_clip(char d) { return {Text::from_gbk(std::string(1, d) + ".wav"), kClipWait}; }

// One slot a byte; the bytes of a Chinese character are silent as a whole
// (its trail byte may look like a letter: 0x61 'a' in D2 61).
NameClips by_byte(const Text& name) {
  if (name.empty() || name.size() > kMaxSpokenNameBytes) return std::nullopt;
  std::vector<ClipStep> out;
  const std::string& b = name.gbk();
  for (size_t i = 0; i < b.size();) {
    size_t n = gbk_char_size(b, i);
    for (size_t k = 0; k < n; ++k)
      out.push_back({n == 1 ? clip_for_byte(b[i]) : Text{}, kClipWait});
    i += n;
  }
  return out;
}

// Steps 3 to 5 of the number reading, for 1 to 3 digits.
std::vector<ClipStep> number_clips(const std::string& d) {
  static const Text hundred = Text::from_utf8("百.wav");
  static const Text ten = Text::from_utf8("十.wav");
  std::vector<ClipStep> out;
  if (d.size() == 3) {
    if (d[0] != '0') out.insert(out.end(), {digit_clip(d[0]), {hundred, kClipWait}});
    if (d[1] != '0') out.insert(out.end(), {digit_clip(d[1]), {ten, kClipWait}});
    if (d[1] == '0' && d[0] != '0' && d[2] != '0') out.push_back(digit_clip('0'));
    if (d[2] != '0') out.push_back(digit_clip(d[2]));
  } else if (d.size() == 2) {
    if (d[0] != '0') out.insert(out.end(), {digit_clip(d[0]), {ten, kClipWait}});
    if (d[1] != '0') out.push_back(digit_clip(d[1]));
  } else if (d.size() == 1) {
    out.push_back(digit_clip(d[0]));
  }
  return out;
}

// Nothing to say for no digits, four or more, or the single digit 0.
bool number_speakable(const std::string& d) { return !d.empty() && d.size() < 4 && d != "0"; }

NameClips as_number(const Text& name) {
  std::string d = name_digits(name).gbk();
  if (!number_speakable(d)) return std::nullopt;
  return number_clips(d);
}

NameClips zone_and_number(const Text& name) {
  char first = name.empty() ? '\0' : name.gbk()[0];
  if (!is_letter(first)) return as_number(name);
  std::string d = name_digits(name).gbk();
  if (!number_speakable(d)) return std::nullopt;
  char letter = (first >= 'A' && first <= 'Z') ? static_cast<char>(first - 'A' + 'a') : first;
  static const Text zone = Text::from_utf8("区.wav");
  std::vector<ClipStep> out{{Text::from_gbk(std::string(1, letter) + ".wav"), kClipWait},
                            {zone, kZoneWait}};
  for (ClipStep& s : number_clips(d)) out.push_back(s);
  return out;
}

}  // namespace

Text name_digits(const Text& name) {
  // Digits that stand alone: the four-byte characters of GB18030 hold
  // bytes 30-39 too.
  std::string out;
  const std::string& b = name.gbk();
  for (size_t i = 0; i < b.size();) {
    size_t n = gbk_char_size(b, i);
    if (n == 1 && is_digit(b[i])) out += b[i];
    i += n;
  }
  return Text::from_gbk(out);
}

NameClips compose_name_clips(const Text& name, AnnouncementScheme scheme) {
  switch (scheme) {
    case AnnouncementScheme::by_byte: return by_byte(name);
    case AnnouncementScheme::as_number: return as_number(name);
    case AnnouncementScheme::zone_and_number: return zone_and_number(name);
  }
  return std::nullopt;
}

}  // namespace hall
