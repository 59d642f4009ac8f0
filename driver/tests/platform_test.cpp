#include "platform.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using vantor::platform::default_route_interface;
using vantor::platform::run_discarding_output;

constexpr const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(Platform, DefaultRouteInterfaceFromRoutingTable) {
  struct Case {
    std::string rows;
    std::optional<std::string> interface;
  };

  const Case cases[] = {
      {"eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
       "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
       "eth0"},
      {"eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", std::nullopt},
      // Route not up.
      {"eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", std::nullopt},
      // Two default routes: the lower metric wins, whatever the order.
      {"wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
       "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0",
       "eth0"},
      // Cut-short and garbled rows are ignored.
      {"eth1\t00000000\n"
       "eth2\tzz\t0\t0003\t0\t0\t0\t00000000\n"
       "tun0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n",
       "tun0"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(default_route_interface(kHeader + c.rows), c.interface) << c.rows;
  }
  EXPECT_EQ(default_route_interface(""), std::nullopt);
}

TEST(Platform, ChildOutputIsDrainedAndItsStatusReturned) {
  // Far more than a pipe holds, on both streams: the child must not block.
  const auto status = run_discarding_output(
      "sh", {"-c", "head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2; exit 3"});
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 3);
  // Standard input is not connected: reading meets its end at once.
  EXPECT_EQ(*run_discarding_output("sh", {"-c", "if read line; then exit 1; fi; exit 0"}), 0);
  EXPECT_EQ(*run_discarding_output("sh", {"-c", "kill -9 $$"}), 128 + 9);
}

TEST(Platform, InterruptStopsTheChildNotTheWaitingProcess) {
  // An interrupt that reaches this process too (as Ctrl-C reaches the whole terminal group).
  EXPECT_EQ(*run_discarding_output("sh", {"-c", "kill -INT $PPID; kill -INT $$; exit 0"}), 128 + 2);
}

TEST(Platform, ProgramThatCannotStartIsAnError) {
  const auto status = run_discarding_output("vantor-no-such-program", {});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().display(), "No such file or directory");
}

}  // namespace
