/*
 * Summarises raw values either as a range between two quantiles or as a sorted list of distinct
 * whole numbers. Both skip NaN and infinities, and both return nothing when no finite value
 * remains.
 */
#include "geometry/colouring/value_range.hpp"

#include <algorithm>
#include <cmath>

namespace vantor::geometry {

namespace {

// The q-quantile of `values` (non-empty), interpolated between the two nearest ranks. Reorders
// `values`.
double quantile(std::vector<double>& values, double q) {
  // With four values and q = 0.5 the rank is 1.5, halfway between the second and third smallest.
  const double rank = std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  const auto nth = values.begin() + static_cast<std::ptrdiff_t>(below);
  std::nth_element(values.begin(), nth, values.end());
  const double low = *nth;
  // The top rank has no successor, and min_element over an empty range would return end().
  if (below + 1 >= values.size()) return low;
  // After nth_element everything past nth is >= it: the next rank is their least.
  const double high = *std::min_element(nth + 1, values.end());
  return low + (high - low) * (rank - static_cast<double>(below));
}

}  // namespace

std::optional<ValueRange> percentile_range(std::span<const double> values, double lower,
                                           double upper) {
  std::vector<double> finite;
  finite.reserve(values.size());
  for (double value : values) {
    if (std::isfinite(value)) finite.push_back(value);
  }
  if (finite.empty()) return std::nullopt;
  const double low = quantile(finite, lower);
  const double high = quantile(finite, upper);
  // Keeps the range from being inverted when `lower` is above `upper`.
  return ValueRange{low, std::max(low, high)};
}

std::optional<std::vector<double>> category_values(std::span<const double> values,
                                                   std::size_t max) {
  std::vector<double> distinct;  // kept sorted; at most max + 1 long
  for (double value : values) {
    if (!std::isfinite(value)) continue;
    // A single fractional value rules out categories for the whole input.
    if (value != std::trunc(value)) return std::nullopt;
    const auto at = std::lower_bound(distinct.begin(), distinct.end(), value);
    if (at != distinct.end() && *at == value) continue;
    // Reached only for a new value, so repeats do not use up the limit.
    if (distinct.size() == max) return std::nullopt;
    distinct.insert(at, value);
  }
  if (distinct.empty()) return std::nullopt;
  return distinct;
}

}  // namespace vantor::geometry
