#include "platform/local_address.hpp"

#include <gtest/gtest.h>

namespace {

using vantor::platform::own_ipv4_address;

// Only loopback targets: the routing table answers without any network being involved.
TEST(LocalAddress, IsTheSourceAddressTowardsTheTarget) {
  EXPECT_EQ(own_ipv4_address("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(own_ipv4_address("127.0.0.2"), "127.0.0.1");
}

TEST(LocalAddress, NoAddressForATargetThatIsNotIpv4) {
  EXPECT_EQ(own_ipv4_address(""), std::nullopt);
  EXPECT_EQ(own_ipv4_address("localhost"), std::nullopt);
  EXPECT_EQ(own_ipv4_address("::1"), std::nullopt);
  EXPECT_EQ(own_ipv4_address("127.0.0.1 "), std::nullopt);
}

}  // namespace
