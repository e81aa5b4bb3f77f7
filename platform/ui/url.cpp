#include "platform/ui/url.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/text/text_ops.h"
#include "platform/ui/ui_thread.h"

namespace hall::ui {
namespace {
std::function<bool(const std::string&)>& opener() {
  static std::function<bool(const std::string&)> f;
  return f;
}
}  // namespace

std::string encode_url(const Text& url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  const std::string& b = url.gbk();
  for (size_t i = 0; i < b.size();) {
    // Printable ASCII that is a character of its own keeps its meaning in
    // the address (":/?&=" and "%" of an escape the caller wrote); anything
    // else is escaped byte by byte, every byte of a Chinese character too
    // (the trail byte of 誡, D5 5D, is no "]").
    size_t n = gbk_char_size(b, i);
    for (size_t k = i; k < i + n; ++k) {
      unsigned char c = static_cast<unsigned char>(b[k]);
      if (n == 1 && c > 0x20 && c < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' &&
          c != '^' && c != '`' && c != '{' && c != '|' && c != '}') {
        out += char(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    i += n;
  }
  return out;
}

void set_url_opener(std::function<bool(const std::string&)> f) { opener() = std::move(f); }

bool open_url(const Text& url) {
  std::string encoded = encode_url(url);
  if (opener()) return opener()(encoded);
  ensure_app();
  return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(encoded), QUrl::StrictMode));
}

}  // namespace hall::ui
