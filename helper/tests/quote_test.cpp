/*
 * Pins the exact output of quote_text: a double-quoted literal in which quotes, backslashes,
 * control and invisible characters are escaped while printable text stays as UTF-8. A table covers
 * well-formed input; the other tests feed ill-formed bytes, first with the default handling, then
 * with IllFormedBytes::Escape.
 */
#include "helper/quote.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::helper::IllFormedBytes;
using vantor::helper::quote_text;

TEST(QuoteText, WritesAStringLiteral) {
  struct Case {
    std::string message;
    std::string quoted;
  };

  // The NUL row passes its length, 7, because a std::string built from the bare literal would stop
  // at the zero byte.
  const Case cases[] = {
      {"", R"("")"},
      {"No such file or directory", R"("No such file or directory")"},
      {R"(C:\out\api)", R"("C:\\out\\api")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {"it's", R"("it's")"},
      {"a\tb\rc\nd", R"("a\tb\rc\nd")"},
      {std::string("nul\0end", 7), R"("nul\0end")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"\xC2\x85|\xC2\xA0|\xC2\xAD",
       R"("\u{85}|\u{a0}|\u{ad}")"},  // NEL, no-break space, soft hyphen
      {"\xE2\x80\x8B|\xE2\x80\xA8|\xEF\xBB\xBF", R"("\u{200b}|\u{2028}|\u{feff}")"},
      {"e\xCC\x81", R"("e\u{301}")"},           // combining acute accent
      {"\xEE\x80\x80", R"("\u{e000}")"},        // private use
      {"\xF4\x8F\xBF\xBF", R"("\u{10ffff}")"},  // last code point, private use
      {"Gr\xC3\xBC\xC3\x9F \xE6\x97\xA5 \xF0\x9F\x98\x80",
       "\"Gr\xC3\xBC\xC3\x9F \xE6\x97\xA5 \xF0\x9F\x98\x80\""},
      {"/ ~ { }", R"("/ ~ { }")"},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_text(c.message), c.quoted) << c.message;
}

TEST(QuoteText, ShowsIllFormedBytesAsReplacementCharacter) {
  // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
  // and b is one.
  EXPECT_EQ(quote_text("a\xFF"
                          "b"),
            "\"a\xEF\xBF\xBD"
            "b\"");
  EXPECT_EQ(quote_text("\xC3"), "\"\xEF\xBF\xBD\"");                  // cut short
  EXPECT_EQ(quote_text("\xC0\xAF"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");  // overlong '/'
  EXPECT_EQ(quote_text("\xED\xA0\x80"),                               // a surrogate
            "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

TEST(QuoteText, CanShowIllFormedBytesAsHexEscapes) {
  EXPECT_EQ(quote_text("a\"b\xff\xc3\xa9\n", IllFormedBytes::Escape),
            "\"a\\\"b\\u{ff}\xc3\xa9\\n\"");
  EXPECT_EQ(quote_text("\xC0\xAF\x01", IllFormedBytes::Escape), R"("\u{c0}\u{af}\u{1}")");
}

}  // namespace
