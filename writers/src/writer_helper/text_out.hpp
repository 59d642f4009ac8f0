#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "helper/decimal_digits.hpp"

// Appending text into room reserved in an OutputFile: each helper writes at `p` and returns the
// end of what it wrote. The caller reserves enough room first.
namespace vantor::writers::writer_helper {

// Room one unsigned index may take (20 digits and a sign, rounded up).
inline constexpr std::size_t kIndexChars = 24;

inline char* put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Writes up to 16 bytes from p, inside the reserved room.
inline char* put_index(char* p, std::size_t value) {
  return helper::decimal_digits::write_u64(p, value);
}

}  // namespace vantor::writers::writer_helper
