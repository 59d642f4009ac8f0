#pragma once

namespace vantor::helper::floats {

// Absolute tolerance: ten thousand times the machine epsilon of 64-bit floats.
inline constexpr double kTolerance = 2.220446049250313e-12;

// a > b, or closer to b than the tolerance (a - b + tolerance > 0). False for NaN.
bool approx_ge(double a, double b);

// |a - b| < tolerance; false when either is NaN.
bool approx_eq(double a, double b);

}  // namespace vantor::helper::floats
