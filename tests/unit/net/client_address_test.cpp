// Which client machine a peer's address text names: every bound per client
// counts one machine whatever address of its own it takes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/net/client_address.h"

namespace hall {
namespace {

TEST(ClientAddress, AMachineIsItsIpv4AddressOrItsIpv6Slash64) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"192.168.1.21:50123", "192.168.1.21"},
      {"192.168.1.21", "192.168.1.21"},
      {"[::ffff:192.168.1.21]:50123", "192.168.1.21"},
      {"::ffff:192.168.1.21:50123", "192.168.1.21"},
      {"[::FFFF:10.0.0.7]:1", "10.0.0.7"},
      {"[::1]:9988", "::/64"},
      {"[fe80::1]:80", "fe80::/64"},
      // Any address of one /64 is that machine; the next /64 is another.
      {"[2001:db8:1:2::5]:4000", "2001:db8:1:2::/64"},
      {"[2001:db8:1:2:ffff:eeee:dddd:cccc]:4001", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:a:b:c:d", "2001:db8:1:2::/64"},
      {"[2001:db8:1:3::5]:4000", "2001:db8:1:3::/64"},
      {"", ""},
  };
  for (const auto& [peer, machine] : cases)
    EXPECT_EQ(client_of_peer(Text::from_gbk(peer)), Text::from_gbk(machine)) << peer;
  EXPECT_EQ(client_of_address("2001:db8:1:2::99"), "2001:db8:1:2::/64");
  EXPECT_EQ(client_of_address("::ffff:10.0.0.7"), "10.0.0.7");
  EXPECT_EQ(client_of_address("10.0.0.7"), "10.0.0.7");
}

}  // namespace
}  // namespace hall
