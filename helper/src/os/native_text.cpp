/*
 * Converts between UTF-8 and UTF-16 without any system call, for platforms whose native names are
 * UTF-16. Both UTF-16 readers share convert_utf16: the strict one gives up at an unpaired
 * surrogate, the lossy one replaces it. The way back from UTF-8 is always lossy.
 */
#include "helper/native_text.hpp"

#include <algorithm>

#include "helper/utf8.hpp"

namespace vantor::helper {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte's high bits tell the length, and each following byte carries six bits: U+00E9
// becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Converts `text`; an unpaired surrogate becomes U+FFFD when `lossy`, ends the conversion with
// false otherwise.
bool convert_utf16(std::u16string_view text, bool lossy, std::string& out) {
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    char32_t c = unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      const bool paired =
          unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      if (paired) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra step skips the low
        // half.
        c = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else if (lossy) {
        c = kReplacement;
      } else {
        return false;
      }
    }
    append_utf8(out, c);
  }
  return true;
}

}  // namespace

std::optional<std::string> utf8_from_utf16(std::u16string_view text) {
  std::string out;
  if (!convert_utf16(text, false, out)) return std::nullopt;
  return out;
}

std::string lossy_utf8_from_utf16(std::u16string_view text) {
  std::string out;
  // The result can be ignored: a lossy conversion does not fail.
  convert_utf16(text, true, out);
  return out;
}

std::u16string utf16_from_utf8(std::string_view text) {
  std::u16string out;
  // Enough for the whole result, as no sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Char c = decode_utf8(text);
    char32_t code_point = c.code_point;
    std::size_t length = c.length;
    if (length == 0) {
      code_point = kReplacement;
      // Advances by at least one byte on malformed input, or the loop would not end.
      length = c.invalid_length > 0 ? c.invalid_length : 1;
    }
    if (code_point >= 0x10000) {
      // Inverse of the pairing above: 0x1F600 leaves 0xF600, which splits into D83D and DE00.
      out += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code_point);
    }
    text.remove_prefix(std::min(length, text.size()));
  }
  return out;
}

}  // namespace vantor::helper
