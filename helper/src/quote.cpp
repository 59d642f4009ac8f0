#include "helper/quote.hpp"

#include <algorithm>
#include <iterator>

#include "helper/utf8.hpp"

namespace vantor::helper {

namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Characters written as \u{...}: they would not show, would show as something else, or would
// combine with the character before them. Sorted, non-overlapping.
constexpr CodeRange kEscaped[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},     {0x00A0, 0x00A0},   {0x00AD, 0x00AD},
    {0x0300, 0x036F},   {0x0600, 0x0605},     {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},     {0x08E2, 0x08E2},   {0x1680, 0x1680},
    {0x180E, 0x180E},   {0x1AB0, 0x1AFF},     {0x1DC0, 0x1DFF},   {0x2000, 0x200F},
    {0x2028, 0x202F},   {0x205F, 0x2064},     {0x2066, 0x206F},   {0x20D0, 0x20FF},
    {0x3000, 0x3000},   {0xD800, 0xF8FF},     {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},   {0xFEFF, 0xFEFF},     {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD},   {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0x1FFFE, 0x1FFFF},   {0x2FFFE, 0x2FFFF}, {0x3FFFE, 0x3FFFF},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},   {0xE0100, 0xE01EF}, {0xEFFFE, 0xEFFFF},
    {0xF0000, 0xFFFFF}, {0x100000, 0x10FFFF},
};

// Only the last range starting at or before c can hold it, which needs the table sorted. For
// U+00AE that range is 00AD..00AD, which ends below c, so the answer is false.
bool is_escaped(char32_t c) {
  const auto it = std::upper_bound(std::begin(kEscaped), std::end(kEscaped), c,
                                   [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != std::begin(kEscaped) && c <= std::prev(it)->last;
}

void append_hex_escape(std::string& out, char32_t c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u{";
  int shift = 20;
  while (shift > 0 && ((c >> shift) & 0xF) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
  out += '}';
}

}  // namespace

std::string quote_text(std::string_view text, IllFormedBytes ill_formed) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  while (!text.empty()) {
    const Utf8Char c = decode_utf8(text);
    if (c.length == 0) {
      if (ill_formed == IllFormedBytes::Replace) {
        out += "\xEF\xBF\xBD";
      } else {
        append_hex_escape(out, static_cast<unsigned char>(text[0]));
      }
      // Drops one byte, not the whole bad run: a three-byte character cut to two bytes yields two
      // marks.
      text.remove_prefix(1);
      continue;
    }
    // Handled before the table lookup, since tab, CR, LF and NUL also lie in its first range.
    switch (c.code_point) {
      case U'\\':
        out += "\\\\";
        break;
      case U'"':
        out += "\\\"";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\0':
        out += "\\0";
        break;
      default:
        if (is_escaped(c.code_point)) {
          append_hex_escape(out, c.code_point);
        } else {
          out.append(text.substr(0, c.length));
        }
    }
    text.remove_prefix(c.length);
  }
  out += '"';
  return out;
}

}  // namespace vantor::helper
