/*
 * Decodes and checks UTF-8 without trusting the input. decode_utf8() reads one character from the
 * front and the checking and repairing functions call it in a loop, moving on by the length it
 * reports. A length of 0 means no character was decoded, so each loop must handle that case itself
 * or it would never advance.
 */
#include "helper/utf8.hpp"

namespace vantor::helper {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

Utf8Char decode_utf8(std::string_view bytes) {
  Utf8Char out;
  if (bytes.empty()) return out;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    out.code_point = lead;
    out.length = 1;
    return out;
  }
  // The second byte's range rules out overlong forms, surrogates and code points past
  // U+10FFFF, so a sequence that passes every range check is well-formed.
  std::size_t length = 0;
  // Narrowed for four lead bytes: E0 80 80 would be an overlong NUL, so after E0 the second byte
  // starts at A0; ED A0 80 would be the surrogate D800, so after ED it ends at 9F.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Stray continuation bytes land here, as do C0 and C1, which could only begin overlong forms.
    out.invalid_length = 1;
    return out;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      // The bytes so far are fine but the text ends: cut_short tells this from a wrong byte.
      out.invalid_length = i;
      out.cut_short = true;
      return out;
    }
    const unsigned char b = byte(i);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) {
      out.invalid_length = i;
      return out;
    }
    // Each following byte adds six bits: E6 BC A2 goes 6, 1BC, 6F22.
    c = (c << 6) | (b & 0x3Fu);
  }
  out.code_point = c;
  out.length = length;
  return out;
}

std::optional<std::string> utf8_error(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8(text.substr(i));
    if (c.length > 0) {
      i += c.length;
      continue;
    }
    if (c.cut_short) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
    // For "a", F0 9F 98, "b" this reports 3 bytes from index 1.
    return "invalid utf-8 sequence of " + std::to_string(c.invalid_length) + " bytes from index " +
           std::to_string(i);
  }
  return std::nullopt;
}

bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = decode_utf8(text.substr(i)).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[n] is the first byte cut off; while it continues a character, step back. "a" plus a
  // three-byte character, cut at 3, leaves "a".
  std::size_t n = max_bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = decode_utf8(bytes).length;
    if (length == 0) {
      text += kReplacement;
      // One mark per dropped byte, so the text can outgrow the reserved size.
      bytes.remove_prefix(1);
    } else {
      text += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return text;
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace vantor::helper
