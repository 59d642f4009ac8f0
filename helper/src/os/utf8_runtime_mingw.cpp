// Windows (MinGW): the C runtime's conversions between char and wchar_t text, as UTF-8.
//
// The program keeps all text, names included, as UTF-8 in std::string, and std::filesystem::path
// converts such strings to and from Windows' UTF-16 names through the runtime's mbrtowc and
// wcrtomb. Those of msvcrt.dll read one byte as one character, which turns every name outside
// ASCII into another one. Defined here, these take the place of msvcrt's in the whole program
// (the library's link options make the linker take them first), so that a path made of UTF-8
// text names the file it says, as on Linux. mbstate_t is an int there: it holds the half of a
// character that UTF-16 writes as two surrogates. Compiled into MinGW builds only.

#include <cerrno>
#include <cstddef>
#include <cwchar>
#include <string_view>

#include "helper/utf8.hpp"

namespace {

constexpr std::size_t kInvalid = static_cast<std::size_t>(-1);
constexpr std::size_t kIncomplete = static_cast<std::size_t>(-2);

// A state that holds something: the low bits of a code point whose low surrogate is pending
// (mbrtowc), or a high surrogate waiting for its low one (wcrtomb).
constexpr int kPending = 0x10000;

std::size_t invalid() {
  errno = EILSEQ;
  return kInvalid;
}

}  // namespace

extern "C" {

// A character of UTF-8 as one wchar_t, or one surrogate at a time: the high one after the
// first three bytes of a four-byte character, the low one after its last byte.
std::size_t mbrtowc(wchar_t* out, const char* bytes, std::size_t size, mbstate_t* state) {
  static mbstate_t own = 0;
  if (state == nullptr) state = &own;
  if (bytes == nullptr) {
    *state = 0;
    return 0;
  }
  if (size == 0) return kIncomplete;
  if (*state != 0) {
    const auto last = static_cast<unsigned char>(bytes[0]);
    if ((last & 0xC0) != 0x80) return invalid();
    const int low_bits = ((*state & 0xF) << 6) | (last & 0x3F);
    *state = 0;
    if (out != nullptr) *out = static_cast<wchar_t>(0xDC00 + low_bits);
    return 1;
  }
  const vantor::helper::Utf8Char c = vantor::helper::decode_utf8({bytes, size});
  if (c.length == 0) return c.cut_short ? kIncomplete : invalid();
  if (c.code_point < 0x10000) {
    if (out != nullptr) *out = static_cast<wchar_t>(c.code_point);
    return c.code_point == 0 ? 0 : c.length;
  }
  const char32_t offset = c.code_point - 0x10000;
  if (out != nullptr) *out = static_cast<wchar_t>(0xD800 + (offset >> 10));
  *state = kPending | static_cast<int>((c.code_point >> 6) & 0xF);
  return 3;
}

std::size_t mbrlen(const char* bytes, std::size_t size, mbstate_t* state) {
  static mbstate_t own = 0;
  return mbrtowc(nullptr, bytes, size, state != nullptr ? state : &own);
}

// One wchar_t as UTF-8; a high surrogate writes nothing until its low one arrives.
std::size_t wcrtomb(char* out, wchar_t wide, mbstate_t* state) {
  static mbstate_t own = 0;
  if (state == nullptr) state = &own;
  if (out == nullptr) {
    *state = 0;
    return 1;
  }
  char32_t c = static_cast<char16_t>(wide);
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (*state != 0) return invalid();
    *state = kPending | static_cast<int>(c - 0xD800);
    return 0;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) {
    if (*state == 0) return invalid();
    c = 0x10000 + ((static_cast<char32_t>(*state & 0x3FF)) << 10) + (c - 0xDC00);
    *state = 0;
  } else if (*state != 0) {
    return invalid();
  }
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The string forms, as the C library defines them, over the two above.
std::size_t mbsrtowcs(wchar_t* out, const char** source, std::size_t size, mbstate_t* state) {
  static mbstate_t own = 0;
  if (state == nullptr) state = &own;
  const char* s = *source;
  std::size_t written = 0;
  while (out == nullptr || written < size) {
    wchar_t c = 0;
    const std::size_t n = mbrtowc(&c, s, 4, state);
    if (n == kInvalid || n == kIncomplete) return invalid();
    if (out != nullptr) out[written] = c;
    if (n == 0) {
      if (out != nullptr) *source = nullptr;
      return written;
    }
    s += n;
    ++written;
  }
  *source = s;
  return written;
}

std::size_t wcsrtombs(char* out, const wchar_t** source, std::size_t size, mbstate_t* state) {
  static mbstate_t own = 0;
  if (state == nullptr) state = &own;
  const wchar_t* s = *source;
  std::size_t written = 0;
  char buffer[4];
  while (true) {
    mbstate_t before = *state;
    const std::size_t n = wcrtomb(buffer, *s, state);
    if (n == kInvalid) return kInvalid;
    if (out != nullptr && written + n > size) {
      *state = before;
      *source = s;
      return written;
    }
    if (out != nullptr) {
      for (std::size_t i = 0; i < n; ++i) out[written + i] = buffer[i];
    }
    if (*s == L'\0') {
      if (out != nullptr) *source = nullptr;
      return written;
    }
    written += n;
    ++s;
  }
}

}  // extern "C"
