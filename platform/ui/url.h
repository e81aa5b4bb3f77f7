#pragma once
// open_url: the default web browser. The address is system text; bytes
// outside printable ASCII (a GBK song title in a query) and blanks are
// percent-encoded byte by byte, so the page receives the GBK bytes.
#include <functional>
#include <string>

#include "platform/text/text.h"

namespace hall::ui {

// The address as sent: ASCII, every other byte as %XX.
std::string encode_url(const Text& url);
bool open_url(const Text& url);
// Tests see the encoded address instead of a browser opening (empty: real).
void set_url_opener(std::function<bool(const std::string&)> opener);

}  // namespace hall::ui
