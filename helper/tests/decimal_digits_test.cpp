#include "helper/decimal_digits.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace {

using vantor::helper::decimal_digits::kU64Room;
using vantor::helper::decimal_digits::write_u64;

std::string digits_text(std::uint64_t value) {
  char room[kU64Room];
  return {room, write_u64(room, value)};
}

std::string library_text(std::uint64_t value) {
  char room[kU64Room];
  return {room, std::to_chars(room, room + sizeof room, value).ptr};
}

// One word below 10^8, two below 10^16, the library above: all must match the library at every
// digit count, at the edges of each, and over random values of every length.
TEST(DecimalDigits, WriteTheLibrarysDigits) {
  for (std::uint64_t power = 1; power <= 1000000000000000000; power *= 10) {
    for (std::uint64_t value : {power - 1, power, power + 1, 2 * power - 1, 5 * power + 3}) {
      EXPECT_EQ(digits_text(value), library_text(value)) << value;
    }
  }
  EXPECT_EQ(digits_text(0), "0");
  EXPECT_EQ(digits_text(UINT64_MAX), library_text(UINT64_MAX));
  std::mt19937_64 rng(3);
  for (int i = 0; i < 1000000; ++i) {
    const std::uint64_t value = rng() >> (rng() % 64);
    ASSERT_EQ(digits_text(value), library_text(value)) << value;
  }
}

}  // namespace
