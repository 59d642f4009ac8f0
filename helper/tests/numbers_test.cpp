/*
 * Checks that numbers print as the shortest decimal text that reads back to the same value, in a
 * plain form without exponent and in a debug form. Fixed tables cover the edge cases, and random
 * values are compared with strtod or with plain_from_scientific(), which builds the expected text
 * by another route. The generators have fixed seeds, so a failure repeats on the next run.
 */
#include "helper/numbers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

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
  // The smallest positive double: 323 zeros after the point, then the 5.
  EXPECT_EQ(format_f64(5e-324), "0." + std::string(323, '0') + "5");
  // 17 digits and 292 zeros make the 309 digits of the largest magnitude.
  EXPECT_EQ(format_f64(-1.7976931348623157e308), "-17976931348623157" + std::string(292, '0'));
}

TEST(Numbers, PlainShortestF32) {
  EXPECT_EQ(format_f32(0.8f), "0.8");
  EXPECT_EQ(format_f32(0.2f), "0.2");
  // Eight digits would be too many: seven already identify this float.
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
    // Random bits reach every exponent, unlike random decimals; NaN and infinity are skipped
    // below.
    const std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    const std::string s = format_f64(v);
    ASSERT_EQ(s.find('e'), std::string::npos) << s;
    ASSERT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
  }
}

// The plain form built independently from the library's shortest scientific form: the oracle for
// the short-decimal path of write_f64.
std::string plain_from_scientific(double value) {
  char sci[64];
  const auto end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  std::string text(sci, end);
  const std::size_t e = text.find('e');
  const int exponent = std::stoi(text.substr(e + 1));
  std::string digits;
  bool negative = false;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] == '-') negative = true;
    if (text[i] >= '0' && text[i] <= '9') digits.push_back(text[i]);
  }
  // The number of digits before the decimal point. 1955.74 is 1.95574e+03, so the digits are
  // 195574 and point is 4, which splits them into 1955 and 74.
  const int point = exponent + 1;
  std::string plain = negative ? "-" : "";
  // For 1e-9 point is -8: "0.", eight zeros, then the 1.
  if (point <= 0) return plain + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  // For 1e15 point is 16 and there is one digit, so 15 zeros follow.
  if (point >= static_cast<int>(digits.size())) {
    return plain + digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  }
  const auto split = static_cast<std::size_t>(point);
  return plain + digits.substr(0, split) + "." + digits.substr(split);
}

// Short decimals take a faster path than other values: both must print what the shortest
// scientific form says, over decimals of every length and scale, their neighbours, and random bits.
TEST(Numbers, ShortDecimalsPrintTheShortestForm) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> length(1, 17);
  std::uniform_int_distribution<int> scale(0, 12);
  for (int i = 0; i < 400000; ++i) {
    std::string text = rng() % 2 ? "-" : "";
    const int n = length(rng);
    for (int d = 0; d < n; ++d) text.push_back(static_cast<char>('0' + rng() % 10));
    // At most n, so the point never lands before the sign; with k equal to n the text starts with
    // the point, which strtod accepts.
    const int k = std::min(scale(rng), n);
    if (k > 0) text.insert(text.end() - k, '.');
    double value = std::strtod(text.c_str(), nullptr);
    // The next double up usually has no short decimal form, though it lies right beside one that
    // does.
    if (i % 3 == 1) value = std::nextafter(value, 1e300);
    // Every third round drops the decimal and tests random bits instead.
    if (i % 3 == 2) {
      const std::uint64_t bits = rng();
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value) || value == 0) continue;
    }
    if (value == 0) continue;
    ASSERT_EQ(format_f64(value), plain_from_scientific(value)) << text;
  }
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; it is stored as 9007199254740992.
  for (double value : {1e-9, 5e-10, 999999999999999.0, 1e15, 0.1, 0.3, 0.30000000000000004, 2.5,
                       1955.74, -7023995.7, 123456789.123456, 9007199254740993.0}) {
    EXPECT_EQ(format_f64(value), plain_from_scientific(value)) << value;
  }
}

// Values with a short binary fraction (every float widened to a double, whole numbers, halves)
// take their own path: over random floats of every scale, floats beside one grid coordinate,
// dyadic fractions and large whole numbers, it must print what the shortest scientific form says.
TEST(Numbers, ShortBinaryFractionsPrintTheShortestForm) {
  std::mt19937_64 rng(11);
  // ASSERT_EQ returns from the lambda only, so the loops go on after a failure.
  const auto check = [](double value) {
    if (value == 0 || !std::isfinite(value)) return;
    ASSERT_EQ(format_f64(value), plain_from_scientific(value)) << value;
  };
  for (int i = 0; i < 400000; ++i) {
    const auto bits = static_cast<std::uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // Widening a float to a double is exact, so its short binary fraction survives.
    check(static_cast<double>(f));
  }
  float f = -1996.4820556640625f;
  // Walks through 100000 neighbouring floats towards zero.
  for (int i = 0; i < 100000; ++i, f = std::nextafter(f, 0.0f)) check(static_cast<double>(f));
  for (int i = 0; i < 200000; ++i) {
    // The shift leaves between 1 and 53 bits, so the whole number fits a double exactly.
    const auto m = static_cast<double>(rng() >> (11 + rng() % 53));
    // Scales by a power of two from -60 to 19, which yields fractions as well as large whole
    // numbers.
    check(std::ldexp(rng() % 2 ? m : -m, static_cast<int>(rng() % 80) - 60));
  }
  for (double value : {0.5, 2.5, 0.25, 1e15 - 1, 1e15, 1e15 + 2, 1125899906842624.0, 7012025.0,
                       0.0009765625, 1.52587890625e-05, 9007199254740991.0}) {
    check(value);
    check(-value);
  }
}

// Unlike the plain form, whole numbers keep a ".0" and very large or small values use an exponent:
// 1e-4 is still written out, 1e-5 is not.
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
