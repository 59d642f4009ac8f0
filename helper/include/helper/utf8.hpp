#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 as the house reads it: strict (no overlong forms, no surrogates, nothing past
// U+10FFFF). Every routine here is bounded by its input and allocates only for its result.

namespace vantor::helper {

// The character at the front of some bytes, as decode_utf8() finds it.
struct Utf8Char {
  char32_t code_point = 0;  // meaningful only when length > 0
  std::size_t length = 0;   // 1-4 when well-formed, 0 when not (or when the bytes are empty)
  // When ill-formed: how many bytes form the invalid prefix (1-3), and whether the bytes ended
  // inside a character that further bytes could still complete.
  std::size_t invalid_length = 0;
  bool cut_short = false;
};

// Decodes the character at the front of `bytes`; never reads past their end.
Utf8Char decode_utf8(std::string_view bytes);

// Why `text` is not valid UTF-8 ("invalid utf-8 sequence of 1 bytes from index 3",
// "incomplete utf-8 byte sequence from index 5"), or nullopt when it is valid.
std::optional<std::string> utf8_error(std::string_view text);

// True when `text` is valid UTF-8.
bool is_utf8(std::string_view text);

// The longest prefix of `text` of at most `max_bytes` bytes that does not split a UTF-8
// character (the text is assumed valid).
std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes);

// `bytes` with every ill-formed byte replaced by U+FFFD, for messages about such names.
std::string lossy_utf8(std::string_view bytes);

// True for the characters of Unicode's White_Space property (ASCII blank, tab, line feed,
// vertical tab, form feed, carriage return, and U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t c);

}  // namespace vantor::helper
