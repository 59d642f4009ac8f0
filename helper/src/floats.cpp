/*
 * Compares doubles with kTolerance as slack, so small rounding differences do not decide; a NaN
 * operand makes both tests false.
 */
#include "helper/floats.hpp"

#include "helper/log.hpp"

namespace vantor::helper::floats {

bool approx_ge(double a, double b) {
  const double diff = a - b;
  VANTOR_TRACE("orvela_helper::floats", "diff: " << diff << ", cmp: " << kTolerance);
  return diff + kTolerance > 0;
}

bool approx_eq(double a, double b) { return approx_ge(a, b) && approx_ge(b, a); }

}  // namespace vantor::helper::floats
