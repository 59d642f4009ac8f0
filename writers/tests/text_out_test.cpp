#include "writer_helper/text_out.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace {

using vantor::writers::writer_helper::kIndexChars;
using vantor::writers::writer_helper::put_index;

std::string index_text(std::size_t value) {
  char room[kIndexChars];
  return {room, put_index(room, value)};
}

std::string library_text(std::size_t value) {
  char room[kIndexChars];
  return {room, std::to_chars(room, room + sizeof room, value).ptr};
}

// Indices below 10^8 are split in one word, larger ones by the library: both must match the
// library at every digit count, at the edges of each, and over random values.
TEST(PutIndex, WritesTheDecimalDigits) {
  for (std::size_t power = 1; power <= 1000000000000000000; power *= 10) {
    for (std::size_t value : {power - 1, power, power + 1, 2 * power - 1, 5 * power + 3}) {
      EXPECT_EQ(index_text(value), library_text(value)) << value;
    }
  }
  EXPECT_EQ(index_text(0), "0");
  EXPECT_EQ(index_text(SIZE_MAX), library_text(SIZE_MAX));
  std::mt19937_64 rng(3);
  for (int i = 0; i < 1000000; ++i) {
    const std::size_t value = rng() % 100000000;
    ASSERT_EQ(index_text(value), library_text(value)) << value;
  }
}

}  // namespace
