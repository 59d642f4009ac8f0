/*
 * Validates UTF-8 text and cuts text between characters. The search for an error walks the text
 * one sequence at a time, passing over ASCII bytes directly, and describes the first sequence that
 * is broken or cut off by the end of the text. The yes/no test is the same walk with the
 * description dropped. Cutting does not validate; it steps back over continuation bytes.
 */
#include "parsers/utf8.hpp"

#include <cstdint>

namespace vantor::parsers {

namespace {

// Length of the valid UTF-8 sequence at i, 0 when it is invalid, -1 when the text ends in it.
// `bad` receives how many bytes form the invalid prefix.
int sequence_length(std::string_view t, std::size_t i, std::size_t& bad) {
  const auto c = static_cast<unsigned char>(t[i]);
  bad = 1;
  if (c < 0x80) return 1;
  int len = 0;
  // After some lead bytes the second byte has narrower limits: E0 and F0 would otherwise admit
  // overlong forms, ED surrogates, and F4 values above U+10FFFF.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k < len; ++k) {
    if (i + static_cast<std::size_t>(k) >= t.size()) return -1;
    const auto cc = static_cast<unsigned char>(t[i + static_cast<std::size_t>(k)]);
    const unsigned char low = k == 1 ? lo : 0x80;
    const unsigned char high = k == 1 ? hi : 0xBF;
    if (cc < low || cc > high) {
      // For E2 82 41 the loop fails at k = 2, so two bytes are reported as the invalid prefix.
      bad = static_cast<std::size_t>(k);
      return 0;
    }
  }
  return len;
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad = 1;
    const int len = sequence_length(text, i, bad);
    if (len > 0) {
      i += static_cast<std::size_t>(len);
      continue;
    }
    if (len < 0) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
    return "invalid utf-8 sequence of " + std::to_string(bad) + " bytes from index " +
           std::to_string(i);
  }
  return std::nullopt;
}

bool is_utf8(std::string_view text) { return !utf8_error(text).has_value(); }

std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[n] is in range because the text is longer than max_bytes here. For the bytes 61 C3 A9 and
  // a limit of 2, text[2] is a continuation byte, so n drops to 1 and 61 alone is kept.
  std::size_t n = max_bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace vantor::parsers
