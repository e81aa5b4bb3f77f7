#pragma once
// Which client machine a connection comes from, as every bound per client
// counts it: its IPv4 address, or the /64 of an IPv6 address (a machine is
// handed a whole /64 and may take any address in it, so a finer key would
// give one machine as many shares as it likes). An IPv4 address mapped into
// IPv6 is that IPv4 address.
#include <string>

#include "platform/text/text.h"

namespace hall {

// "10.0.0.7" stays "10.0.0.7"; "2001:db8:1:2::5" becomes "2001:db8:1:2::/64";
// "::ffff:10.0.0.7" becomes "10.0.0.7". Text that is no address is kept as
// it is.
std::string client_of_address(const std::string& ip);

// The client machine of a peer's address text: "ip:port", "[v6]:port", or
// an address without a port.
Text client_of_peer(const Text& peer);

}  // namespace hall
