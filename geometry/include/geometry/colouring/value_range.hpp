#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vantor::geometry {

// The values a continuous colour map spans; low == high for a constant property.
struct ValueRange {
  double low = 0;
  double high = 0;

  friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// The `lower` and `upper` quantiles (0..1, lower <= upper) of the finite values, each
// interpolated linearly between the two nearest ranks; NaN and infinities are ignored. Nothing
// when no value is finite. Copies the finite values once and selects (no full sort).
std::optional<ValueRange> percentile_range(std::span<const double> values, double lower = 0.02,
                                           double upper = 0.98);

// The sorted distinct finite values when every finite value is a whole number and there are at
// most `max` distinct ones; nothing otherwise, and nothing when no value is finite. NaN and
// infinities (no data) are ignored.
std::optional<std::vector<double>> category_values(std::span<const double> values,
                                                   std::size_t max = 64);

}  // namespace vantor::geometry
