/*
 * Builds axis-aligned extents from points and converts between them and oriented boxes, which are
 * an origin with three edge vectors.
 */
#include "geometry/extent.hpp"

namespace vantor::geometry {

std::optional<Extent> extent(std::span<const Point> points) {
  if (points.empty()) return std::nullopt;
  Extent e{points.front(), points.front()};
  for (const Point& p : points.subspan(1)) {
    e.include(p);
  }
  return e;
}

OrientedBox OrientedBox::from_extent(const Extent& extent) {
  const Point& lo = extent.min;
  const Point& hi = extent.max;
  return OrientedBox{
      lo,
      {Vec3u{hi.x - lo.x, 0.0, 0.0}, Vec3u{0.0, hi.y - lo.y, 0.0}, Vec3u{0.0, 0.0, hi.z - lo.z}}};
}

OrientedBox OrientedBox::around(std::span<const Point> points) {
  auto e = vantor::geometry::extent(points);
  // Without points the result is a default-constructed box.
  if (!e) return OrientedBox{};
  return from_extent(*e);
}

Extent OrientedBox::extent() const {
  Extent e{origin, origin};
  // Each bit of `corner` adds one edge: 5 (binary 101) adds edges 0 and 2. Corner 0 is the origin,
  // already in `e`.
  for (unsigned corner = 1; corner < 8; ++corner) {
    Point p = origin;
    for (unsigned axis = 0; axis < 3; ++axis) {
      if ((corner >> axis) & 1u) {
        p.x += edges[axis].x;
        p.y += edges[axis].y;
        p.z += edges[axis].z;
      }
    }
    e.include(p);
  }
  return e;
}

}  // namespace vantor::geometry
