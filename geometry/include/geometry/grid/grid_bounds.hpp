#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vantor::geometry {

// A node position (u, v, w) of a grid.
struct GridPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;

  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

// The node index space lower <= p < upper on each axis (u fastest, then v, then w).
struct GridBound {
  GridPoint lower;
  GridPoint upper;

  // |upper - lower| per axis.
  std::uint64_t du() const;
  std::uint64_t dv() const;
  std::uint64_t dw() const;

  // du * dv * dw; saturates at the largest value instead of wrapping.
  std::uint64_t node_count() const;

  friend bool operator==(const GridBound&, const GridBound&) = default;
};

// Node index of `point`, or nothing when it lies outside `bound`.
std::optional<std::size_t> gridpoint_to_index(const GridBound& bound, const GridPoint& point);

// "Point { x: 1, y: 2, z: 3 }".
std::string debug_string(const GridPoint& point);

// "GridBound { lower: Point { x: 0, y: 0, z: 0 }, upper: Point { x: 4, y: 5, z: 6 } }".
std::string debug_string(const GridBound& bound);

}  // namespace vantor::geometry
