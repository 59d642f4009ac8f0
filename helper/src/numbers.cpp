#include "helper/numbers.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "helper/decimal_digits.hpp"

namespace vantor::helper::numbers {
namespace {

// Shortest round-trip digits of a finite, non-zero-or-zero value: "digits" without a point and
// the decimal exponent of the first digit (value = d.ddd x 10^exponent).
struct Digits {
  char buf[32];
  int count = 0;
  int exponent = 0;
  bool negative = false;
};

template <class F>
Digits shortest_digits(F value) {
  char sci[64];
  auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  Digits d;
  const char* p = sci;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') d.buf[d.count++] = *p;
  }
  // p is at 'e'; the exponent has a sign and two or three digits, read by hand: a library call
  // here costs a few percent of writing a large mesh.
  ++p;
  const bool negative_exponent = *p++ == '-';
  int exponent = 0;
  for (; p < res.ptr; ++p) exponent = 10 * exponent + (*p - '0');
  d.exponent = negative_exponent ? -exponent : exponent;
  return d;
}

char* write_special(char* out, double value, bool* handled) {
  *handled = true;
  if (std::isnan(value)) {
    std::memcpy(out, "NaN", 3);
    return out + 3;
  }
  if (std::isinf(value)) {
    if (value < 0) *out++ = '-';
    std::memcpy(out, "inf", 3);
    return out + 3;
  }
  *handled = false;
  return out;
}

char* fill(char* out, char c, int n) {
  std::memset(out, c, static_cast<std::size_t>(n));
  return out + n;
}

char* write_plain(char* out, const Digits& d) {
  if (d.negative) *out++ = '-';
  const int point = d.exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = fill(out, '0', -point);
    std::memcpy(out, d.buf, static_cast<std::size_t>(d.count));
    return out + d.count;
  }
  if (point >= d.count) {
    std::memcpy(out, d.buf, static_cast<std::size_t>(d.count));
    out += d.count;
    return fill(out, '0', point - d.count);
  }
  std::memcpy(out, d.buf, static_cast<std::size_t>(point));
  out += point;
  *out++ = '.';
  std::memcpy(out, d.buf + point, static_cast<std::size_t>(d.count - point));
  return out + (d.count - point);
}

constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr std::uint64_t kIntegerPowers[] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kMostShortDecimals = 9;

// True when `scaled` (a positive value below 10^15) lies within 2^-51 of its nearest integer
// `m`: where a short decimal scaled by a power of ten always lands (two roundings of 2^-53).
bool near_integer(double scaled, double& m) {
  m = static_cast<double>(static_cast<std::int64_t>(scaled + 0.5));
  return m != 0 && std::fabs(scaled - m) <= scaled * 0x1p-51;
}

// Most coordinates in model files are short decimals ("515095.11"), and the general shortest
// search costs several times more than printing an integer. When an integer m below 10^15 gives
// m / 10^k == |value| (an exact IEEE division, so the decimal m·10^-k reads back as |value|),
// those digits are the shortest that read back: no two decimals of at most 15 significant digits
// share a normal double, so no shorter one can. The smallest such k leaves no trailing zero.
// Returns null when |value| is not such a decimal; the general path then decides.
char* write_short_decimal(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-9 && magnitude < 1e15)) return nullptr;
  int most = kMostShortDecimals;
  while (most > 0 && magnitude * kPowers[most] >= 1e15) --most;
  // A decimal of k <= most places is an integer at `most` places too: one test turns away
  // nearly every other value.
  double m = 0;
  if (!near_integer(magnitude * kPowers[most], m)) return nullptr;
  for (int k = 0; k <= most; ++k) {
    if (!near_integer(magnitude * kPowers[k], m) || m / kPowers[k] != magnitude) continue;
    const auto digits = static_cast<std::uint64_t>(m);
    if (value < 0) *out++ = '-';
    const std::uint64_t power = kIntegerPowers[k];
    out = std::to_chars(out, out + 20, digits / power).ptr;
    if (k > 0) {
      *out++ = '.';
      std::uint64_t fraction = digits % power;
      for (int i = k - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
      }
      out += k;
    }
    return out;
  }
  return nullptr;
}

// Bytes copied at once from the digits of a number with a short binary fraction: all of them.
constexpr std::size_t kCopy = 24;

// 5^k for every k whose power fits 64 bits.
constexpr auto kPowersOfFive = [] {
  std::array<std::uint64_t, 28> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = 5 * powers[k - 1];
  return powers;
}();

// Values with a short binary fraction — whole numbers, and every 32-bit float widened to a
// double, which is what grids and binary side files hold — have a short exact decimal: with
// |value| = m·2^-k (m odd), it is the integer D = m·5^k with k places after the point, and D
// ends in 5 when k > 0. That exact decimal is the shortest that reads back when
//  - it has at most 15 significant digits: no two decimals that short share a normal double; or
//  - every decimal with fewer digits lies farther than half an ulp away: the nearest such one is
//    5·10^-k off (D ends in 5), and half an ulp is 2^(e2-53) for 2^e2 <= |value|.
// Of the decimals as short, the exact one is the closest, which is the one the shortest search
// picks. Writes that decimal in plain form, or returns null when neither holds; the general path
// then decides.
char* write_exact_binary(char* out, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0 || biased == 0x7ff) return nullptr;  // zero, subnormal, inf, NaN
  std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int e2 = biased - 1023;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  const int k = 52 - e2 - zeros;  // binary places after the point: |value| = m·2^-k
  if (k <= 0) {
    // A whole number: shortest as it stands when it has at most 15 digits.
    if (e2 >= 50) return nullptr;
    const std::uint64_t whole = m << -k;
    if (whole >= 1000000000000000) return nullptr;
    if (value < 0) *out++ = '-';
    return decimal_digits::write_u64(out, whole);
  }
  if (k >= static_cast<int>(kPowersOfFive.size())) return nullptr;
  std::uint64_t digits = 0;
  if (__builtin_mul_overflow(m, kPowersOfFive[static_cast<std::size_t>(k)], &digits)) {
    return nullptr;
  }
  if (digits >= 1000000000000000) {
    const int shift = 53 - e2 - k;
    if (shift < 0) return nullptr;
    if (shift < 64 &&
        (std::uint64_t{1} << shift) <= kPowersOfFive[static_cast<std::size_t>(k - 1)]) {
      return nullptr;
    }
  }
  if (value < 0) *out++ = '-';
  // The digits go to a zeroed scratch, then to `out` in fixed-size copies (the room reserved for
  // a number is far larger), the point inserted between them.
  char text[2 * kCopy] = {};
  const int count = static_cast<int>(decimal_digits::write_u64(text, digits) - text);
  const int point = count - k;  // digits before the decimal point
  if (point <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = fill(out, '0', -point);
    std::memcpy(out, text, kCopy);
    return out + count;
  }
  std::memcpy(out, text, kCopy);
  out[point] = '.';
  std::memcpy(out + point + 1, text + point, kCopy);
  return out + count + 1;
}

template <class F>
char* write_any(char* out, F value) {
  bool handled = false;
  char* end = write_special(out, static_cast<double>(value), &handled);
  if (handled) return end;
  if (value == 0) {
    if (std::signbit(value)) *out++ = '-';
    *out++ = '0';
    return out;
  }
  if constexpr (std::is_same_v<F, double>) {
    if (char* exact_end = write_exact_binary(out, value)) return exact_end;
    if (char* short_end = write_short_decimal(out, value)) return short_end;
  }
  return write_plain(out, shortest_digits(value));
}

template <class F>
std::string debug_any(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  const F magnitude = std::fabs(value);
  if (magnitude >= static_cast<F>(1e-4) && magnitude < static_cast<F>(1e16)) {
    std::string s = [&] {
      char buf[kMaxF64Chars];
      return std::string(buf, write_any(buf, value));
    }();
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
  }
  const Digits d = shortest_digits(value);
  std::string s;
  if (d.negative) s.push_back('-');
  s.push_back(d.buf[0]);
  if (d.count > 1) {
    s.push_back('.');
    s.append(d.buf + 1, static_cast<std::size_t>(d.count - 1));
  }
  s.push_back('e');
  s += std::to_string(d.exponent);
  return s;
}

}  // namespace

char* write_f64(char* out, double value) { return write_any(out, value); }

char* write_f32(char* out, float value) { return write_any(out, value); }

void append_f64(std::string& out, double value) {
  char buf[kMaxF64Chars];
  out.append(buf, write_f64(buf, value));
}

void append_f32(std::string& out, float value) {
  char buf[kMaxF32Chars];
  out.append(buf, write_f32(buf, value));
}

std::string format_f64(double value) {
  std::string s;
  append_f64(s, value);
  return s;
}

std::string format_f32(float value) {
  std::string s;
  append_f32(s, value);
  return s;
}

std::string debug_f64(double value) { return debug_any(value); }

std::string debug_f32(float value) { return debug_any(value); }

}  // namespace vantor::helper::numbers
