/*
 * Tests vertices one coordinate at a time and turns a failed test into an error that names the
 * object, not the vertex at fault.
 */
#include "finite_coordinates.hpp"

#include <algorithm>
#include <cmath>

#include "helper/error_report.hpp"

namespace vantor::geometry {

bool is_finite(const Point& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

vantor::helper::Result<void> require_finite(std::span<const Point> vertices,
                                            std::string_view refusal, const std::string& name) {
  // Stops at the first vertex that fails; an empty span passes.
  if (std::all_of(vertices.begin(), vertices.end(), is_finite)) return {};
  return vantor::helper::ErrorReport::message(
      std::string(refusal) + name +
      ": its coordinates must be finite numbers, not NaN or infinity");
}

}  // namespace vantor::geometry
