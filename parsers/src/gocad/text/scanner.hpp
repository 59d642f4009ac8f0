#pragma once

// The GOCAD text lexicon as small inline rules over a byte range. Internal to the reader: the
// record grammar and the header pieces share it, and inlining it matters on the hot path.
//
// Every rule works in streaming mode: when it reaches the end of the buffered bytes at a point
// where more bytes could change its outcome it answers Step::Incomplete, and the caller refills
// the buffer and tries again from the start of the record. Rules never read past `end`.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "helper/utf8.hpp"
#include "parsers/gocad/grammar.hpp"

namespace vantor::parsers::gocad::scan {

struct Scanner {
  const char* p;
  const char* end;
  Failure failure{};

  Step fail(FailKind kind, const char* at) {
    failure = {kind, at};
    return Step::Failed;
  }

  bool at_end() const { return p == end; }
};

// On Step::Failed/Incomplete returned by a sub-rule, hand it up unchanged.
#define VANTOR_SCAN(expr)                                  \
  do {                                                     \
    if (::vantor::parsers::gocad::Step vantor_s_ = (expr); \
        vantor_s_ != ::vantor::parsers::gocad::Step::Ok)   \
      return vantor_s_;                                    \
  } while (0)

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

inline bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One or more blanks ("Space" when none).
inline Step blanks1(Scanner& s) {
  if (s.at_end()) return Step::Incomplete;
  if (!is_blank(*s.p)) return s.fail(FailKind::Space, s.p);
  while (s.p != s.end && is_blank(*s.p)) ++s.p;
  return s.at_end() ? Step::Incomplete : Step::Ok;
}

// Zero or more blanks.
inline Step blanks0(Scanner& s) {
  while (s.p != s.end && is_blank(*s.p)) ++s.p;
  return s.at_end() ? Step::Incomplete : Step::Ok;
}

// Zero or more whitespace characters (blanks and line-end bytes).
inline Step whitespace0(Scanner& s) {
  while (s.p != s.end && is_whitespace(*s.p)) ++s.p;
  return s.at_end() ? Step::Incomplete : Step::Ok;
}

// A line feed, or a carriage return followed by a line feed ("CrLf" otherwise).
inline Step line_end(Scanner& s) {
  if (s.at_end()) return Step::Incomplete;
  if (*s.p == '\n') {
    ++s.p;
    return Step::Ok;
  }
  if (*s.p == '\r') {
    if (s.p + 1 == s.end) return Step::Incomplete;
    if (s.p[1] == '\n') {
      s.p += 2;
      return Step::Ok;
    }
  }
  return s.fail(FailKind::CrLf, s.p);
}

// Every byte up to (not including) the first carriage return or line feed; may be empty.
inline Step rest_of_line(Scanner& s, std::string_view& out) {
  const std::size_t size = static_cast<std::size_t>(s.end - s.p);
  const void* nl = std::memchr(s.p, '\n', size);
  const char* stop = nl != nullptr ? static_cast<const char*>(nl) : s.end;
  const void* cr = std::memchr(s.p, '\r', static_cast<std::size_t>(stop - s.p));
  if (cr != nullptr) stop = static_cast<const char*>(cr);
  if (stop == s.end) return Step::Incomplete;
  out = std::string_view(s.p, static_cast<std::size_t>(stop - s.p));
  s.p = stop;
  return Step::Ok;
}

// Length of the UTF-8 character at p if it may continue a token, 0 if it ends one, -1 when the
// buffer ends inside it. Bytes that do not decode are taken one at a time as token bytes:
// names in legacy single-byte encodings must not end a token in their middle.
inline int token_char_length(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) return (c <= 0x20 || c == 0x7F || c == '{' || c == '}') ? 0 : 1;
  const helper::Utf8Char ch =
      helper::decode_utf8(std::string_view(p, static_cast<std::size_t>(end - p)));
  if (ch.length == 0) return ch.cut_short ? -1 : 1;
  const bool control = ch.code_point >= 0x80 && ch.code_point <= 0x9F;
  return (control || helper::is_white_space(ch.code_point)) ? 0 : static_cast<int>(ch.length);
}

// One or more token characters ("IsNot" when none).
inline Step token(Scanner& s, std::string_view& out) {
  const char* start = s.p;
  const char* p = s.p;
  while (true) {
    if (p == s.end) return Step::Incomplete;
    const auto c = static_cast<unsigned char>(*p);
    if (c > 0x20 && c < 0x7F && c != '{' && c != '}') {
      ++p;
      continue;
    }
    const int len = token_char_length(p, s.end);
    if (len < 0) return Step::Incomplete;
    if (len == 0) break;
    p += len;
  }
  if (p == start) return s.fail(FailKind::IsNot, start);
  out = std::string_view(start, static_cast<std::size_t>(p - start));
  s.p = p;
  return Step::Ok;
}

// A double quote, every byte up to the next double quote, that quote. No escapes.
inline Step quoted(Scanner& s, std::string_view& out) {
  if (s.at_end()) return Step::Incomplete;
  if (*s.p != '"') return s.fail(FailKind::Char, s.p);
  const char* body = s.p + 1;
  const void* q = std::memchr(body, '"', static_cast<std::size_t>(s.end - body));
  if (q == nullptr) return Step::Incomplete;
  const char* close = static_cast<const char*>(q);
  out = std::string_view(body, static_cast<std::size_t>(close - body));
  s.p = close + 1;
  return Step::Ok;
}

// Quoted text, or a token when the input does not start with a double quote.
inline Step word(Scanner& s, std::string_view& out) {
  if (s.at_end()) return Step::Incomplete;
  if (*s.p == '"') return quoted(s, out);
  return token(s, out);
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

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Case-insensitive match of `word` at p: 1 match, 0 no match, -1 input ends inside a prefix
// (only when `complete` is false; a complete input simply does not match).
inline int match_nocase(const char* p, const char* end, std::string_view word, bool complete) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (p + i == end) return complete ? 0 : -1;
    if (lower(p[i]) != word[i]) return 0;
  }
  return 1;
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

// The literal at the start of the input ("Tag" otherwise; Incomplete on a cut prefix).
inline Step tag(Scanner& s, std::string_view literal) {
  const char* p = s.p;
  for (char c : literal) {
    if (p == s.end) return Step::Incomplete;
    if (*p != c) return s.fail(FailKind::Tag, s.p);
    ++p;
  }
  s.p = p;
  return Step::Ok;
}

}  // namespace vantor::parsers::gocad::scan
