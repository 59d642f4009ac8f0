#include "helper/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using namespace vantor::helper::numbers;

TEST(Numbers, PlainShortestF64) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},
      {-1.0, "-1"},
      {0.0, "0"},
      {-0.0, "-0"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {1e-7, "0.0000001"},
      {1e23, "100000000000000000000000"},
      {1e16, "10000000000000000"},
      {123456.789, "123456.789"},
      {515095.11, "515095.11"},
      {-1955.0, "-1955"},
      {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_f64(value), text) << text;
  EXPECT_EQ(format_f64(5e-324), "0." + std::string(323, '0') + "5");
  EXPECT_EQ(format_f64(-1.7976931348623157e308), "-17976931348623157" + std::string(292, '0'));
}

TEST(Numbers, PlainShortestF32) {
  EXPECT_EQ(format_f32(0.8f), "0.8");
  EXPECT_EQ(format_f32(0.2f), "0.2");
  EXPECT_EQ(format_f32(128.0f / 255.0f), "0.5019608");
  EXPECT_EQ(format_f32(1e-7f), "0.0000001");
  EXPECT_EQ(format_f32(1.0f), "1");
  EXPECT_EQ(format_f32(-0.0f), "-0");
  EXPECT_EQ(format_f32(std::numeric_limits<float>::max()),
            "340282350000000000000000000000000000000");
}

TEST(Numbers, PlainFormReadsBackExactly) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    const std::string s = format_f64(v);
    ASSERT_EQ(s.find('e'), std::string::npos) << s;
    ASSERT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
  }
}

TEST(Numbers, DebugForm) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},         {-2.0, "-2.0"},       {0.5, "0.5"},       {0.0, "0.0"},
      {1e16, "1e16"},       {1e-5, "1e-5"},       {1.5e-5, "1.5e-5"}, {1e-4, "0.0001"},
      {1.25e20, "1.25e20"}, {123.456, "123.456"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(debug_f64(value), text) << text;
  EXPECT_EQ(debug_f32(0.8f), "0.8");
  EXPECT_EQ(debug_f32(1.0f), "1.0");
}

}  // namespace
