/*
 * Checks the conversions between UTF-8 and UTF-16, first on well-formed text, then on broken
 * input, and last on a real file name. The strict conversion refuses unpaired surrogates, while
 * the lossy one and the way from UTF-8 put U+FFFD in their place.
 */
#include "helper/native_text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vantor::helper::lossy_utf8_from_utf16;
using vantor::helper::utf16_from_utf8;
using vantor::helper::utf8_from_utf16;

TEST(NativeText, Utf16AndUtf8RoundTrip) {
  // ASCII, Latin, CJK and a character outside the BMP (a surrogate pair).
  const std::u16string utf16 = u"Faille_\u00e9\u6f22\U0001F600.ts";
  const std::string utf8 = "Faille_\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80.ts";
  EXPECT_EQ(utf8_from_utf16(utf16), utf8);
  EXPECT_EQ(utf16_from_utf8(utf8), utf16);
}

TEST(NativeText, UnpairedSurrogatesAndIllFormedBytes) {
  const std::u16string lone_high = {u'a', char16_t{0xD800}, u'b'};
  const std::u16string lone_low = {char16_t{0xDC00}};
  // Both halves are present but in the wrong order, so neither forms a pair.
  const std::u16string reversed = {char16_t{0xDC00}, char16_t{0xD800}};
  for (const std::u16string& text : {lone_high, lone_low, reversed}) {
    EXPECT_FALSE(utf8_from_utf16(text));
  }
  // The literal is split because the hex escape would otherwise swallow the b as a digit.
  EXPECT_EQ(lossy_utf8_from_utf16(lone_high),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(utf16_from_utf8("a\xff"
                            "b"),
            u"a\uFFFDb");
  // Two bytes of a cut three-byte character give one mark, not two.
  EXPECT_EQ(utf16_from_utf8("\xe6\xbc"), u"\uFFFD");
}

TEST(NativeText, PathsOfUtf8TextNameTheirFiles) {
  // On Windows the C runtime converts narrow text to UTF-16 names: it must read it as UTF-8.
  const std::string name = "Mod\xc3\xa8le_\xe6\xbc\xa2\xf0\x9f\x98\x80.ts";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "vantor-native-text-test";
  // Clears what an earlier, interrupted run may have left.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name) << "x";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
    EXPECT_EQ(vantor::helper::native_utf8(entry.path().filename().native()), name);
  }
  std::filesystem::remove_all(dir);
  // Also fails if the loop found no entry and so checked nothing.
  EXPECT_EQ(names, std::vector<std::string>{name});
}

}  // namespace
