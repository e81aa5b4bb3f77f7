#include "platform/net/client_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace hall {

std::string client_of_address(const std::string& ip) {
  in6_addr a6{};
  if (::inet_pton(AF_INET6, ip.c_str(), &a6) != 1) return ip;  // IPv4, or no address
  char text[INET6_ADDRSTRLEN] = "";
  if (IN6_IS_ADDR_V4MAPPED(&a6)) return ::inet_ntop(AF_INET, &a6.s6_addr[12], text, sizeof text);
  std::memset(&a6.s6_addr[8], 0, 8);
  ::inet_ntop(AF_INET6, &a6, text, sizeof text);
  return std::string(text) + "/64";
}

Text client_of_peer(const Text& peer) {
  std::string a = peer.gbk();
  if (!a.empty() && a.front() == '[') {
    const size_t close = a.find(']');
    a = a.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else if (a.find(':') == a.rfind(':')) {
    a = a.substr(0, a.find(':'));  // "ip:port" (or an address alone)
  } else {
    in6_addr a6{};
    // An IPv6 address written without brackets: its port, if any, is the
    // part after the last colon.
    if (::inet_pton(AF_INET6, a.c_str(), &a6) != 1) a.resize(a.rfind(':'));
  }
  return Text::from_gbk(client_of_address(a));
}

}  // namespace hall
