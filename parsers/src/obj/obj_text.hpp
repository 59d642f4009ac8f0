#pragma once

// The text rules the OBJ and MTL loaders share: white space (ASCII and Unicode), tokens taken
// from the front of a line, trimming, numbers, and the line loop over a bounded buffer that
// checks UTF-8 once per block. Internal to the OBJ reader.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "../gocad/text/numbers.hpp"
#include "../gocad/text/scanner.hpp"
#include "helper/result.hpp"
#include "helper/utf8.hpp"
#include "parsers/gocad/parse_buffer.hpp"
#include "parsers/obj/obj_load_error.hpp"

namespace vantor::parsers::obj::text {

// Length of the white-space character at p (ASCII or Unicode), 0 when p starts anything else.
// The text is valid UTF-8 (checked per block), so a lead byte is followed by its continuation.
inline int space_length(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) return (c == ' ' || (c >= '\t' && c <= '\r')) ? 1 : 0;
  const auto at = [&](int i) -> unsigned char {
    return p + i < end ? static_cast<unsigned char>(p[i]) : 0;
  };
  if (c == 0xC2) return (at(1) == 0x85 || at(1) == 0xA0) ? 2 : 0;  // U+0085, U+00A0
  if (c == 0xE1) return (at(1) == 0x9A && at(2) == 0x80) ? 3 : 0;  // U+1680
  if (c == 0xE2) {
    const unsigned char b1 = at(1);
    const unsigned char b2 = at(2);
    if (b1 == 0x80) {  // U+2000..U+200A, U+2028, U+2029, U+202F
      return ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) ? 3 : 0;
    }
    return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;  // U+205F
  }
  if (c == 0xE3) return (at(1) == 0x80 && at(2) == 0x80) ? 3 : 0;  // U+3000
  return 0;
}

inline const char* skip_space(const char* p, const char* end) {
  while (p != end) {
    const int n = space_length(p, end);
    if (n == 0) break;
    p += n;
  }
  return p;
}

// The next token of [p, end), moving p past it; empty when only white space is left.
inline std::string_view next_token(const char*& p, const char* end) {
  p = skip_space(p, end);
  const char* start = p;
  while (p != end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c > ' ' && c < 0x80) {
      ++p;
      continue;
    }
    if (space_length(p, end) != 0) break;
    ++p;
  }
  return {start, static_cast<std::size_t>(p - start)};
}

// `s` without white space at either end.
inline std::string_view trim(std::string_view s) {
  const char* b = skip_space(s.data(), s.data() + s.size());
  const char* e = s.data() + s.size();
  // Step back over trailing white space: find the last non-space character from the front.
  const char* last = b;
  for (const char* p = b; p != e;) {
    const int n = space_length(p, e);
    if (n != 0) {
      p += n;
      continue;
    }
    ++p;
    while (p != e && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
    last = p;
  }
  return {b, static_cast<std::size_t>(last - b)};
}

// A whole token as a 64-bit float ("1", "-2.5e3", "+.5", "inf", "NaN"); out-of-range values
// round to infinity or zero. False when the token is not exactly one number.
inline bool to_f64(std::string_view token, double& out) {
  const char* b = token.data();
  const char* e = b + token.size();
  // Fast path for the common digit-led form.
  if (b != e &&
      (gocad::scan::is_digit(*b) || (*b == '-' && e - b > 1 && gocad::scan::is_digit(b[1])))) {
    auto [ptr, ec] = std::from_chars(b, e, out);
    if (ec == std::errc() && ptr == e) return true;
  }
  return gocad::scan::to_f64(token, out);
}

// A whole token as a 32-bit float, correctly rounded from the decimal text (same grammar as
// to_f64; out-of-range values round to infinity or zero).
inline bool to_f32(std::string_view token, float& out) {
  const char* b = token.data();
  const char* e = b + token.size();
  const std::ptrdiff_t len = gocad::scan::number_length(b, e, true);
  if (len <= 0 || len != e - b) return false;
  if (*b == '+') ++b;
  auto [ptr, ec] = std::from_chars(b, e, out);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value unset: decide by the exponent's sign.
    const char* x = b;
    while (x != e && *x != 'e' && *x != 'E') ++x;
    const bool tiny = x != e && x + 1 != e && x[1] == '-';
    out = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    if (*b == '-') out = -out;
  }
  return true;
}

// "{n} MiB" for whole mebibytes, otherwise "{n} bytes".
inline std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Reads the lines of `buffer` one by one (without their line feed) and calls `on_line` for
// each; stops at the first error `on_line` returns. Text that is not UTF-8 fails with
// ReadError, a line longer than the buffer with "Line {n} is longer than {capacity}" (n counted
// from 1); an I/O error fails as it is.
template <class OnLine>
vantor::helper::Result<void> for_each_line(gocad::ParseBuffer& buffer, OnLine&& on_line) {
  std::uint64_t lines = 0;
  while (true) {
    VANTOR_TRY(const bool more, buffer.refill());
    const std::string_view data = buffer.data();
    const std::size_t last_nl = data.rfind('\n');
    if (last_nl == std::string_view::npos) {
      if (data.empty() && !more) return {};
      if (!more) {
        return vantor::helper::ErrorReport::message("Line " + std::to_string(lines + 1) +
                                                    " is longer than " +
                                                    size_text(buffer.capacity()));
      }
      continue;
    }
    // Whole lines only: a block never ends inside a character, so checking it once suffices.
    const std::string_view block = data.substr(0, last_nl + 1);
    if (!vantor::helper::is_utf8(block)) return ObjLoadError(ObjLoadError::Kind::ReadError);
    const char* p = block.data();
    const char* const end = p + block.size();
    while (p != end) {
      const char* nl =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      VANTOR_TRY_VOID(on_line(std::string_view(p, static_cast<std::size_t>(nl - p))));
      ++lines;
      p = nl + 1;
    }
    buffer.consume_to(end);
  }
}

}  // namespace vantor::parsers::obj::text
