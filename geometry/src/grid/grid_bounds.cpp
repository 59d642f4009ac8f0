/*
 * Measures grid bounds and maps grid points to flat indices. Bounds are half-open, with upper
 * excluded, so the node count along an axis is the plain difference of its limits. All differences
 * are taken as unsigned, since signed ones could overflow.
 */
#include "geometry/grid/grid_bounds.hpp"

#include <limits>
#include <string>

#include "helper/log.hpp"

namespace vantor::geometry {

namespace {

// Gives the distance whichever limit is larger: 2 to 5 and 5 to 2 both give 3.
std::uint64_t span_of(std::int64_t lower, std::int64_t upper) {
  // Unsigned difference: exact for every pair of 64-bit values.
  return upper >= lower ? static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower)
                        : static_cast<std::uint64_t>(lower) - static_cast<std::uint64_t>(upper);
}

}  // namespace

std::uint64_t GridBound::du() const { return span_of(lower.x, upper.x); }

std::uint64_t GridBound::dv() const { return span_of(lower.y, upper.y); }

std::uint64_t GridBound::dw() const { return span_of(lower.z, upper.z); }

std::uint64_t GridBound::node_count() const {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t count = du();
  for (std::uint64_t d : {dv(), dw()}) {
    // Dividing first detects an overflow before it happens; the count then saturates at the
    // maximum instead of wrapping. The zero test guards the division.
    if (d != 0 && count > kMax / d) return kMax;
    count *= d;
  }
  return count;
}

std::optional<std::size_t> gridpoint_to_index(const GridBound& bound, const GridPoint& point) {
  VANTOR_TRACE("orvela_geometry::grids::grid_bounds", "gridpoint_to_index");
  const GridPoint& lo = bound.lower;
  const GridPoint& hi = bound.upper;
  if (point.x < lo.x || point.y < lo.y || point.z < lo.z) return std::nullopt;
  if (point.x >= hi.x || point.y >= hi.y || point.z >= hi.z) return std::nullopt;
  // The checks above put the point at or past `lo` on each axis, so these differences cannot wrap.
  const std::uint64_t u = static_cast<std::uint64_t>(point.x) - static_cast<std::uint64_t>(lo.x);
  const std::uint64_t v = static_cast<std::uint64_t>(point.y) - static_cast<std::uint64_t>(lo.y);
  const std::uint64_t w = static_cast<std::uint64_t>(point.z) - static_cast<std::uint64_t>(lo.z);
  // u varies fastest, then v, then w. With du = 4, dv = 3 and offsets (1, 2, 1) the index is 1 + 4
  // * (2 + 3 * 1) = 21.
  return static_cast<std::size_t>(u + bound.du() * (v + bound.dv() * w));
}

std::string debug_string(const GridPoint& point) {
  return "Point { x: " + std::to_string(point.x) + ", y: " + std::to_string(point.y) +
         ", z: " + std::to_string(point.z) + " }";
}

std::string debug_string(const GridBound& bound) {
  return "GridBound { lower: " + debug_string(bound.lower) +
         ", upper: " + debug_string(bound.upper) + " }";
}

}  // namespace vantor::geometry
