#pragma once

#include <string>
#include <string_view>

namespace vantor::helper {

// What quote_text() shows for bytes that are not well-formed UTF-8.
enum class IllFormedBytes {
  Replace,  // U+FFFD, one per byte (the final "Error: " line)
  Escape,   // \u{<hex of the byte>} (diagnostic form of a platform string)
};

// `text` as a double-quoted string literal: a backslash is doubled, '"' becomes \", tab,
// carriage return, line feed and NUL become \t, \r, \n and \0, and other characters that do
// not print (controls, format characters, separators other than the blank, combining marks,
// private-use and non-characters) become \u{<hex>}. Never fails.
std::string quote_text(std::string_view text, IllFormedBytes ill_formed = IllFormedBytes::Replace);

}  // namespace vantor::helper
