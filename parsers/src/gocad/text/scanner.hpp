#pragma once

// The GOCAD text lexicon as small inline rules over a byte range. Internal to the reader: the
// record grammar and the header pieces share it, and inlining it matters on the hot path.
//
// Every rule works in streaming mode: when it reaches the end of the buffered bytes at a point
// where more bytes could change its outcome it answers Step::Incomplete, and the caller refills
// the buffer and tries again from the start of the record. Rules never read past `end`.
// Numbers have their own header, numbers.hpp.

#include <cstdint>
#include <cstring>
#include <string_view>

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

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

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
