#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

// Whole numbers in decimal without a division loop: mesh files are mostly indices and digits, and
// the library's loop (count the digits, then two at a time) is the larger part of their cost.
namespace vantor::helper::decimal_digits {

// Room write_u64 needs at its output, whatever it writes.
inline constexpr std::size_t kU64Room = 20;

// The eight decimal digits of x < 10^8, leading zeros included, one per byte (0..9), the first in
// the lowest byte: two lanes of four digits, four of two, eight of one, each split by a
// multiplication that is exact in its lane's range.
inline std::uint64_t eight_digits(std::uint64_t x) {
  const std::uint64_t high = (x * 109951163) >> 40;  // x / 10000 for x < 10^8
  std::uint64_t word = high | (x - high * 10000) << 32;
  std::uint64_t quotient = ((word * 10486) >> 20) & 0x0000007F0000007F;
  word = quotient | (word - quotient * 100) << 16;
  quotient = ((word * 103) >> 10) & 0x000F000F000F000F;
  return quotient | (word - quotient * 10) << 8;
}

inline constexpr std::uint64_t kAsciiZeros = 0x3030303030303030;

// The text of 0 < x < 10^8 in one word, first character in the lowest byte, zero bytes after the
// last (so its length is 8 - countl_zero(word) / 8 on a little-endian machine).
inline std::uint64_t digit_word(std::uint64_t x) {
  const std::uint64_t word = eight_digits(x);
  // The first digit is in the lowest byte: the leading zeros are the low zero bytes.
  const int shift = 8 * (std::countr_zero(word) / 8);
  return (word >> shift) + (kAsciiZeros >> shift);
}

// Writes `value` in decimal at p and returns the end; up to 16 bytes from p are written below
// 10^16 (past the end too), the digits only above.
inline char* write_u64(char* p, std::uint64_t value) {
  if (std::endian::native != std::endian::little || value >= 10000000000000000) {
    return std::to_chars(p, p + kU64Room, value).ptr;
  }
  if (value == 0) {
    *p = '0';
    return p + 1;
  }
  const std::uint64_t high = value < 100000000 ? 0 : value / 100000000;
  const std::uint64_t low = value - high * 100000000;
  std::uint64_t word = digit_word(high != 0 ? high : low);
  std::memcpy(p, &word, sizeof word);
  p += 8 - std::countl_zero(word) / 8;
  if (high == 0) return p;
  word = eight_digits(low) + kAsciiZeros;
  std::memcpy(p, &word, sizeof word);
  return p + 8;
}

}  // namespace vantor::helper::decimal_digits
