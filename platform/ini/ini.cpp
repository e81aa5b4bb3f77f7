#include "platform/ini/ini.h"

#include <mutex>
#include <optional>
#include <vector>

#include "platform/files/files.h"
#include "platform/text/text_ops.h"

namespace hall {
namespace {

// Lines split at LF; a CR before it is kept apart so a CRLF file stays CRLF.
struct Line {
  std::string body;
  bool cr = false;
};

std::vector<Line> split_lines(const std::string& s) {
  std::vector<Line> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t e = s.find('\n', i);
    std::string l = s.substr(i, e == std::string::npos ? std::string::npos : e - i);
    Line line;
    if (!l.empty() && l.back() == '\r') {
      l.pop_back();
      line.cr = true;
    }
    line.body = l;
    out.push_back(line);
    if (e == std::string::npos) break;
    i = e + 1;
  }
  return out;
}

std::string trim(const std::string& s) { return text_trim(Text::from_gbk(s)).gbk(); }

bool same_name(const std::string& a, const Text& b) {
  return text_equal_nocase(Text::from_gbk(trim(a)), text_trim(b));
}

// "[name]" -> name; otherwise nothing.
std::optional<std::string> section_name(const std::string& line) {
  std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  // A "]" of its own: 5D is also a GBK trail byte.
  size_t close = text_find(Text::from_gbk(t), Text::from_gbk("]"));
  if (close == 0) return std::nullopt;
  return t.substr(1, close - 2);
}

// "key=value" -> key; comments and lines without '=' give nothing.
std::optional<std::string> key_of(const std::string& line, std::string* value) {
  std::string t = trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return std::nullopt;
  size_t eq = line.find('=');
  if (eq == std::string::npos) return std::nullopt;
  // The value is kept exactly as written: "2 " is not "2".
  if (value) *value = line.substr(eq + 1);
  return trim(line.substr(0, eq));
}

std::mutex& write_mu() {
  static std::mutex m;
  return m;
}

}  // namespace

Text ini_read(const Text& file, const Text& section, const Text& key) {
  bool ok = false;
  Bytes content = file_read_all(file, &ok);
  if (!ok) return Text{};
  return ini_read_in(content, section, key);
}

Text ini_read_in(const Bytes& content, const Text& section, const Text& key) {
  bool in_section = false;
  for (const Line& line : split_lines(content)) {
    if (auto name = section_name(line.body)) {
      in_section = same_name(*name, section);
      continue;
    }
    if (!in_section) continue;
    std::string value;
    if (auto k = key_of(line.body, &value); k && same_name(*k, key)) return Text::from_gbk(value);
  }
  return Text{};
}

namespace {

// Sets one key of `lines`, in the first section of that name.
void set_key(std::vector<Line>& lines, bool crlf, const Text& section, const Text& key, const Text& value) {
  const std::string entry = text_trim(key).gbk() + "=" + value.gbk();
  // Find the section (the first of that name) and the key inside it.
  std::optional<size_t> section_at, key_at, last_in_section;
  bool in_section = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = section_name(lines[i].body)) {
      if (in_section) break;
      in_section = same_name(*name, section) && !section_at;
      if (in_section) {
        section_at = i;
        last_in_section = i;
      }
      continue;
    }
    if (!in_section) continue;
    if (!trim(lines[i].body).empty()) last_in_section = i;
    if (auto k = key_of(lines[i].body, nullptr); k && same_name(*k, key)) {
      key_at = i;
      break;
    }
  }

  if (key_at) {
    lines[*key_at].body = entry;
  } else if (section_at) {
    lines.insert(lines.begin() + static_cast<long>(*last_in_section) + 1, Line{entry, crlf});
  } else {
    lines.push_back(Line{"[" + text_trim(section).gbk() + "]", crlf});
    lines.push_back(Line{entry, crlf});
  }
}

}  // namespace

bool ini_write(const Text& file, const Text& section, const Text& key, const Text& value) {
  return ini_write_all(file, section, {{key, value}});
}

bool ini_write_all(const Text& file, const Text& section, const std::vector<std::pair<Text, Text>>& entries) {
  std::lock_guard<std::mutex> l(write_mu());
  // Rewritten from what could not be read, the file would keep one key.
  Bytes content;
  if (file_read(file, &content) == FileRead::failed) return false;
  return file_write_all(file, ini_write_in(content, section, entries));
}

Bytes ini_write_in(const Bytes& content, const Text& section, const std::vector<std::pair<Text, Text>>& entries) {
  std::vector<Line> lines = split_lines(content);
  bool crlf = !lines.empty() && lines.front().cr;
  for (const auto& [key, value] : entries) set_key(lines, crlf, section, key, value);

  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += lines[i].body;
    out += (lines[i].cr || crlf) ? "\r\n" : "\n";
  }
  return out;
}

}  // namespace hall
