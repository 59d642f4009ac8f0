#pragma once

#include <optional>
#include <vector>

#include "geometry/property/property_values.hpp"

namespace vantor::geometry {

// True for the column types that hold one number per entry: Int64, Float32 and Float64.
bool holds_numbers(const PropertyValues& values);

// The entries of a number column as doubles, NaN where one is missing; nothing for a column of
// another type.
std::optional<std::vector<double>> numbers_of(const PropertyValues& values);

// True when a number column holds a finite value (looked at in place).
bool holds_finite_number(const PropertyValues& values);

}  // namespace vantor::geometry
