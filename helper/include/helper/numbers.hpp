#pragma once

#include <cstddef>
#include <string>

// Numbers as text, used by every writer and message: the fewest digits that read back to the
// same value, in plain decimal (no exponent), no ".0" for whole numbers, "-0", "NaN", "inf",
// "-inf". 32-bit values are written at 32-bit precision.

namespace vantor::helper::numbers {

// Room that write_f64 / write_f32 may need: sign, "0.", 323 zeros and 17 digits for the
// smallest subnormal double; 39 digits for the largest float.
inline constexpr std::size_t kMaxF64Chars = 352;
inline constexpr std::size_t kMaxF32Chars = 64;

// Write the plain shortest form at `out` (which must have room for kMax*Chars bytes) and
// return the end of what was written.
char* write_f64(char* out, double value);
char* write_f32(char* out, float value);

void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);
std::string format_f64(double value);
std::string format_f32(float value);

// Diagnostic form used inside messages such as DegeneratedTriangle: always a fractional part
// ("1.0"), exponent form when the magnitude is at least 1e16 or below 1e-4 and not zero
// ("1e16", "1.5e-5").
std::string debug_f64(double value);
std::string debug_f32(float value);

}  // namespace vantor::helper::numbers
