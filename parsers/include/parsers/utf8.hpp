#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantor::parsers {

// Why `text` is not valid UTF-8 ("invalid utf-8 sequence of 1 bytes from index 3",
// "incomplete utf-8 byte sequence from index 5"), or nullopt when it is valid.
std::optional<std::string> utf8_error(std::string_view text);

// True when `text` is valid UTF-8.
bool is_utf8(std::string_view text);

// The longest prefix of `text` of at most `max_bytes` bytes that does not split a UTF-8
// character (the text is assumed valid).
std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes);

}  // namespace vantor::parsers
