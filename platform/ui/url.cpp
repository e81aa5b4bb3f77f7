#include "platform/ui/url.h"

#include <QDesktopServices>
#include <QUrl>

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
  for (unsigned char c : url.gbk()) {
    // Printable ASCII keeps its meaning in the address (":/?&=" and "%"
    // of an escape the caller wrote); anything else is one escaped byte.
    if (c > 0x20 && c < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' &&
        c != '`' && c != '{' && c != '|' && c != '}') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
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
