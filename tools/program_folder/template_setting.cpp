#include "tools/program_folder/template_setting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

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

// A settings file is small; a larger one is not read further.
constexpr size_t kMaxIniBytes = 1 << 20;

// The file's bytes, or nothing when it is not a regular file: a fifo or a
// device put in its place is never waited on.
std::optional<std::string> read_regular(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buf[65536];
  ssize_t n;
  while (bytes.size() < kMaxIniBytes && (n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

}  // namespace

std::optional<std::string> read_ini_value(const std::filesystem::path& file,
                                          const std::string& section, const std::string& key) {
  std::optional<std::string> bytes = read_regular(file);
  if (!bytes) return std::nullopt;
  std::istringstream in(*bytes);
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
