#pragma once

#include <span>
#include <string>
#include <string_view>

#include "geometry/primitives.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

// True when x, y and z are all finite numbers (none NaN or infinite).
bool is_finite(const Point& point);

// Fails with `refusal` + `name` + ": its coordinates must be finite numbers, not NaN or
// infinity" (`refusal` such as "Cannot simplify ") when a vertex is not finite.
// Tubes, markers and the simplifier measure distances between vertices: one NaN or infinity
// would spoil them all, so the object is refused by name before any work starts.
vantor::helper::Result<void> require_finite(std::span<const Point> vertices,
                                            std::string_view refusal, const std::string& name);

}  // namespace vantor::geometry
