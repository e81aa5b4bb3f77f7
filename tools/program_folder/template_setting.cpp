#include "tools/program_folder/template_setting.h"

#include <algorithm>
#include <fstream>

namespace hall {
namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool same_ascii_case(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::optional<std::string> read_ini_value(const std::filesystem::path& file,
                                          const std::string& section, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      in_section = same_ascii_case(trim(line.substr(1, line.size() - 2)), section);
      continue;
    }
    size_t eq = line.find('=');
    if (in_section && eq != std::string::npos && same_ascii_case(trim(line.substr(0, eq)), key)) {
      return trim(line.substr(eq + 1));
    }
  }
  return std::nullopt;
}

}  // namespace hall
