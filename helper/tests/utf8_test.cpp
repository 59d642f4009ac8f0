/*
 * Pins the UTF-8 helpers at the edges of the encoding. decode_utf8 looks at the first character of
 * its input and reports length 0 when there is none to decode, while the error, cutting and lossy
 * functions are checked on whole strings. Two kinds of failure are kept apart: bytes that cannot
 * be valid, and a sequence the text ends before completing.
 */
#include "helper/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

using vantor::helper::cut_at_char_boundary;
using vantor::helper::decode_utf8;
using vantor::helper::is_utf8;
using vantor::helper::is_white_space;
using vantor::helper::lossy_utf8;
using vantor::helper::utf8_error;

TEST(Utf8, DecodesWellFormedCharacters) {
  struct Case {
    std::string bytes;
    char32_t code_point;
    std::size_t length;
  };

  // Rows sit on the limits of each encoded length: 0x7FF is the last code point of two bytes,
  // 0x800 the first of three, 0x10000 the first of four. The last row shows that bytes after the
  // first character are left alone.
  const Case cases[] = {
      {"A", U'A', 1},
      {std::string("\0", 1), 0, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},  // last before the surrogates
      {"\xEE\x80\x80", 0xE000, 3},  // first after them
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xC3\xA9rest", 0xE9, 2},
  };
  for (const Case& c : cases) {
    const auto ch = decode_utf8(c.bytes);
    EXPECT_EQ(ch.length, c.length) << c.bytes;
    EXPECT_EQ(ch.code_point, c.code_point) << c.bytes;
  }
}

TEST(Utf8, ReportsIllFormedSequencesWithTheirLengthAndIndex) {
  struct Case {
    std::string text;
    std::optional<std::string> error;
  };

  // The reported length counts the bytes that were still a possible start, and is at least 1:
  // \xE6\x97 before y gives 2, while \xED cannot be followed by \xA0 and gives 1. \xF0\x9F\x98 is
  // incomplete at the end of the text but invalid, with length 3, when z follows.
  const Case cases[] = {
      {"", std::nullopt},
      {"plain \xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", std::nullopt},
      {"abc\xFF", "invalid utf-8 sequence of 1 bytes from index 3"},
      {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},          // overlong '/'
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong NUL
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // a surrogate
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // past U+10FFFF
      {"\xF5\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"x\xE6\x97y", "invalid utf-8 sequence of 2 bytes from index 1"},
      {"\xF0\x9F\x98z", "invalid utf-8 sequence of 3 bytes from index 0"},
      {"ab\xC3", "incomplete utf-8 byte sequence from index 2"},
      {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_error(c.text), c.error) << c.text;
    // Running both functions on the same row keeps them in step: is_utf8 holds exactly when
    // utf8_error has nothing to report.
    EXPECT_EQ(is_utf8(c.text), !c.error.has_value()) << c.text;
  }
}

TEST(Utf8, DecodingNeverReadsPastTheEnd) {
  const std::string full = "\xF0\x9F\x98\x80";
  // Tries each non-empty proper prefix of the four-byte character, so n is 1, 2 and 3.
  for (std::size_t n = 1; n < full.size(); ++n) {
    // A heap copy of exactly n bytes: AddressSanitizer sees any read beyond it.
    const auto bytes = std::make_unique<char[]>(n);
    std::copy_n(full.data(), n, bytes.get());
    const auto ch = decode_utf8(std::string_view(bytes.get(), n));
    EXPECT_EQ(ch.length, 0u);
    EXPECT_TRUE(ch.cut_short);
    EXPECT_EQ(ch.invalid_length, n);
  }
}

TEST(Utf8, CutsAtACharacterBoundary) {
  const std::string text = "ab\xC3\xA9\xE6\x97\xA5";  // a b é 日
  EXPECT_EQ(cut_at_char_boundary(text, 100), text);
  EXPECT_EQ(cut_at_char_boundary(text, 4), "ab\xC3\xA9");
  // é fills bytes 2 and 3, so a limit of 3 would split it and the cut backs up to 2. Likewise a
  // limit of 6 falls inside the last character, bytes 4 to 6, and backs up to 4.
  EXPECT_EQ(cut_at_char_boundary(text, 3), "ab");
  EXPECT_EQ(cut_at_char_boundary(text, 6), "ab\xC3\xA9");
  EXPECT_EQ(cut_at_char_boundary(text, 0), "");
}

TEST(Utf8, LossyTextReplacesEachIllFormedByte) {
  EXPECT_EQ(lossy_utf8("a\xC3\xA9\xFF\xC3"), "a\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
  // A surrogate is not replaced as one unit: \xED is rejected alone, then \xA0 and \x80 are stray
  // continuation bytes, giving three marks.
  EXPECT_EQ(lossy_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(lossy_utf8(""), "");
}

TEST(Utf8, WhiteSpaceIsUnicodesProperty) {
  // A braced list in a range-for needs a single element type, so the plain numbers are wrapped in
  // char32_t to match the U'' literals.
  for (char32_t c : {U' ', U'\t', U'\n', U'\v', U'\f', U'\r', char32_t{0x85}, char32_t{0xA0},
                     char32_t{0x1680}, char32_t{0x2000}, char32_t{0x200A}, char32_t{0x2028},
                     char32_t{0x2029}, char32_t{0x202F}, char32_t{0x205F}, char32_t{0x3000}}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  // U+200B, U+FEFF and U+180E are the near misses: invisible characters that lack the White_Space
  // property.
  for (char32_t c : {U'a', char32_t{0}, char32_t{0x1F}, char32_t{0x7F}, char32_t{0x200B},
                     char32_t{0xFEFF}, char32_t{0x180E}}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
  }
}

}  // namespace
