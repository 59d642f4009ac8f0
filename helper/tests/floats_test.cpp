/*
 * Checks that approx_eq and approx_ge forgive tiny absolute differences, and that approx_eq is
 * false when either side is NaN.
 */
#include "helper/floats.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using vantor::helper::floats::approx_eq;
using vantor::helper::floats::approx_ge;

TEST(Floats, AbsoluteStrictTolerance) {
  EXPECT_TRUE(approx_eq(0.1 + 0.2, 0.3));
  EXPECT_FALSE(approx_eq(1.0, 1.0 + 3e-12));
  // The left side is smaller, yet within the tolerance.
  EXPECT_TRUE(approx_ge(1.0, 1.0 + 1e-12));
  EXPECT_FALSE(approx_ge(1.0, 2.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(approx_eq(nan, 1.0));
  EXPECT_FALSE(approx_eq(1.0, nan));
  EXPECT_FALSE(approx_eq(nan, nan));
}

}  // namespace
