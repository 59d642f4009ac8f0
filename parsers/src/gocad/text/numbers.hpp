#pragma once

// Numbers of the GOCAD text: the integer and number rules over a byte range, in the streaming
// mode of the scanner rules, and whole-text conversions for values already cut out of a line
// (header values, table cells). Correctly rounded through std::from_chars.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include "parsers/gocad/grammar.hpp"
#include "text/scanner.hpp"

namespace vantor::parsers::gocad::scan {

// Case-insensitive match of `word` at p: 1 match, 0 no match, -1 input ends inside a prefix
// (only when `complete` is false; a complete input simply does not match).
inline int match_nocase(const char* p, const char* end, std::string_view word, bool complete) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (p + i == end) return complete ? 0 : -1;
    if (lower(p[i]) != word[i]) return 0;
  }
  return 1;
}

// Reads a whole text as a signed 64-bit decimal (optional '+' or '-'); false if it does not.
inline bool to_i64(std::string_view text, std::int64_t& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') {
    ++b;
    if (b != e && *b == '-') return false;
  }
  auto [ptr, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && ptr == e && b != e;
}

// A run of digits, '+' and '-' converted as a signed 64-bit decimal ("MapRes" otherwise).
inline Step integer(Scanner& s, std::int64_t& out) {
  const char* start = s.p;
  const char* p = s.p;
  // Fast path: an optional '-' and up to 18 digits cannot overflow.
  const bool negative = p != s.end && *p == '-';
  if (negative) ++p;
  std::int64_t value = 0;
  const char* digits = p;
  while (p != s.end && static_cast<unsigned char>(*p - '0') < 10 && p - digits < 18) {
    value = value * 10 + (*p - '0');
    ++p;
  }
  if (p != s.end && p != digits && *p != '+' && *p != '-' &&
      static_cast<unsigned char>(*p - '0') >= 10) {
    out = negative ? -value : value;
    s.p = p;
    return Step::Ok;
  }
  p = start;
  while (p != s.end && ((*p >= '0' && *p <= '9') || *p == '+' || *p == '-')) ++p;
  if (p == s.end) return Step::Incomplete;
  if (!to_i64(std::string_view(start, static_cast<std::size_t>(p - start)), out)) {
    return s.fail(FailKind::MapRes, start);
  }
  s.p = p;
  return Step::Ok;
}

// Length of the number at the start of [p, end): 0 when there is none, -1 when the input ends
// before the number's extent is known. With `complete`, the end of the input ends the number.
inline std::ptrdiff_t number_length(const char* p, const char* end, bool complete = false) {
  const char* q = p;
  auto at_end = [&](const char* x) { return x == end; };
  if (at_end(q)) return complete ? 0 : -1;
  if (*q == '+' || *q == '-') ++q;
  if (at_end(q)) return complete ? 0 : -1;
  if (!is_digit(*q) && *q != '.') {
    // "infinity" before "inf": the longer spelling wins.
    const int inf_long = match_nocase(q, end, "infinity", complete);
    if (inf_long == 1) return q + 8 - p;
    const int inf = match_nocase(q, end, "inf", complete);
    if (inf_long == -1 && inf != 0) return -1;
    if (inf == 1) return q + 3 - p;
    const int nan = match_nocase(q, end, "nan", complete);
    if (nan == -1) return -1;
    if (nan == 1) return q + 3 - p;
    return 0;
  }
  const char* digits = q;
  while (!at_end(q) && is_digit(*q)) ++q;
  bool any = q != digits;
  if (at_end(q)) return any ? (complete ? q - p : -1) : (complete ? 0 : -1);
  if (*q == '.') {
    ++q;
    const char* frac = q;
    while (!at_end(q) && is_digit(*q)) ++q;
    any = any || q != frac;
    if (at_end(q)) return any ? (complete ? q - p : -1) : (complete ? 0 : -1);
  }
  if (!any) return 0;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (at_end(e)) return complete ? q - p : -1;
    if (*e == '+' || *e == '-') ++e;
    if (at_end(e)) return complete ? q - p : -1;
    const char* exp_digits = e;
    while (!at_end(e) && is_digit(*e)) ++e;
    if (at_end(e) && !complete) return -1;
    if (e != exp_digits) q = e;
  }
  return q - p;
}

// Converts text matched by the number rule (correctly rounded; overflow gives infinity).
inline double to_f64_unchecked(const char* b, const char* e) {
  if (*b == '+') ++b;
  double value = 0;
  auto [ptr, ec] = std::from_chars(b, e, value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value unset on overflow/underflow: decide by the exponent's sign.
    bool negative = *b == '-';
    const char* x = b;
    while (x != e && *x != 'e' && *x != 'E') ++x;
    bool tiny = x != e && x + 1 != e && x[1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    if (negative) value = -value;
  }
  (void)ptr;
  return value;
}

// A number as 64-bit float ("Float" when there is none).
inline Step number(Scanner& s, double& out) {
  // Fast path for the common digit-led form: from_chars matches the same extent as the
  // number rule there (digits, fraction, exponent only when digits follow the 'e').
  const char* p = s.p;
  if (p != s.end && (is_digit(*p) || (*p == '-' && p + 1 != s.end && is_digit(p[1])))) {
    auto [ptr, ec] = std::from_chars(p, s.end, out);
    if (ptr == s.end) return Step::Incomplete;
    if (ec == std::errc()) {
      s.p = ptr;
      return Step::Ok;
    }
  }
  const std::ptrdiff_t len = number_length(s.p, s.end);
  if (len < 0) return Step::Incomplete;
  if (len == 0) return s.fail(FailKind::Float, s.p);
  out = to_f64_unchecked(s.p, s.p + len);
  s.p += len;
  return Step::Ok;
}

// Reads a whole text as a number (the number rule); false when it is not exactly one.
inline bool to_f64(std::string_view text, double& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  const std::ptrdiff_t len = number_length(b, e, true);
  if (len <= 0 || len != static_cast<std::ptrdiff_t>(text.size())) return false;
  out = to_f64_unchecked(b, e);
  return true;
}

}  // namespace vantor::parsers::gocad::scan
