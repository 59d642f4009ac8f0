#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor {

// Decodes the UTF-8 sequence at the front of `bytes` into `c` and returns its length (1-4),
// or 0 when it is ill-formed (overlong, surrogate, past U+10FFFF, cut short) or `bytes` is empty.
std::size_t decode_utf8(std::string_view bytes, char32_t& c);

// `bytes` with every ill-formed byte replaced by U+FFFD, for messages about such names.
std::string lossy_utf8(std::string_view bytes);

}  // namespace vantor
