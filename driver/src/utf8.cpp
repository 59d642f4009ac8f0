/*
 * Strict decoding of one UTF-8 sequence at a time, and a lossy copy built on it that takes a
 * decoded length of 0 as its sign to substitute.
 */
#include "utf8.hpp"

namespace vantor {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::size_t decode_utf8(std::string_view bytes, char32_t& c) {
  if (bytes.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = b(0);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80. On this return `c` already
  // holds the rejected value.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  char32_t c = 0;
  while (!bytes.empty()) {
    const std::size_t length = decode_utf8(bytes, c);
    if (length == 0) {
      text += kReplacement;
      // Dropping a single byte keeps a valid character behind a broken lead: E2 41 gives U+FFFD,
      // then A.
      bytes.remove_prefix(1);
    } else {
      text += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return text;
}

}  // namespace vantor
