#pragma once

#include <array>
#include <optional>
#include <span>

#include "geometry/primitives.hpp"
#include "geometry/vec3u.hpp"

namespace vantor::geometry {

// An axis-aligned minimum and maximum corner.
struct Extent {
  Point min;
  Point max;

  // Widens the box to hold `p`; a coordinate replaces a corner's only when strictly beyond it.
  void include(const Point& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
  }

  friend bool operator==(const Extent&, const Extent&) = default;
};

// Per-axis minimum and maximum of `points`; nothing for an empty list.
std::optional<Extent> extent(std::span<const Point> points);

// A box given by an origin and three edge vectors.
struct OrientedBox {
  Point origin;
  std::array<Vec3u, 3> edges{};

  // The axis-aligned box from `extent.min` to `extent.max`.
  static OrientedBox from_extent(const Extent& extent);

  // The box around `points`; origin (0, 0, 0) and zero edges for an empty list.
  static OrientedBox around(std::span<const Point> points);

  // Per-axis minimum and maximum over the eight corners.
  Extent extent() const;

  friend bool operator==(const OrientedBox&, const OrientedBox&) = default;
};

}  // namespace vantor::geometry
