#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Appending text into room reserved in an OutputFile: each helper writes at `p` and returns the
// end of what it wrote. The caller reserves enough room first.
namespace vantor::writers::writer_helper {

// Room one unsigned index may take (20 digits and a sign, rounded up).
inline constexpr std::size_t kIndexChars = 24;

inline char* put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Face lines are mostly indices, so indices below 10^8 take no division loop: the eight digits
// are split in one 64-bit word (two lanes of four digits, four of two, eight of one, by
// multiplications that are exact in that range) and stored at once, leading zeros dropped.
// Writes up to 8 bytes past the end for such values, inside the reserved room.
inline char* put_index(char* p, std::size_t value) {
  if constexpr (std::endian::native != std::endian::little) {
    return std::to_chars(p, p + kIndexChars, value).ptr;
  }
  if (value >= 100000000) return std::to_chars(p, p + kIndexChars, value).ptr;
  if (value == 0) {
    *p = '0';
    return p + 1;
  }
  const std::uint64_t high = value / 10000;
  std::uint64_t word = high | (value - high * 10000) << 32;
  std::uint64_t quotient = ((word * 10486) >> 20) & 0x0000007F0000007F;
  word = quotient | (word - quotient * 100) << 16;
  quotient = ((word * 103) >> 10) & 0x000F000F000F000F;
  word = quotient | (word - quotient * 10) << 8;
  // The first digit is in the lowest byte: leading zeros are the low zero bytes.
  const int leading = std::countr_zero(word) / 8;
  word = (word >> (8 * leading)) + 0x3030303030303030;
  std::memcpy(p, &word, sizeof word);
  return p + (8 - leading);
}

}  // namespace vantor::writers::writer_helper
