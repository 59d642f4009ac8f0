#pragma once

#include <string>
#include <string_view>

namespace vantor {

// `message` as a double-quoted string literal, the form of the final "Error: " line: a
// backslash is doubled, '"' becomes \", tab, carriage return, line feed and NUL become \t, \r,
// \n and \0, and other characters that do not print (controls, format characters, separators
// other than the blank, combining marks, private-use and non-characters) become \u{<hex>}.
// Ill-formed UTF-8 is shown as U+FFFD. Never fails.
std::string quote_message(std::string_view message);

}  // namespace vantor
