/*
 * Finds the axis-aligned box around any geometry, and the length of a box's diagonal. A single Box
 * is passed by reference through a visit of the geometry, and each kind adds its points to it:
 * stored vertices, grid points, lattice corners or raised nodes. Kinds made of parts recurse into
 * the same Box. The result is empty when no finite point was added.
 */
#include "geometry/geometry_extent.hpp"

#include <cmath>
#include <cstdint>
#include <variant>

#include "geometry/grid/regular_grid.hpp"
#include "geometry/grid/s_grid.hpp"

namespace vantor::geometry {
namespace {

// A box that grows by finite points only.
class Box {
 public:
  void add(const Point& p) {
    // One non-finite coordinate drops the whole point, its valid coordinates included.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    if (box_) {
      box_->include(p);
    } else {
      // The first point sets both corners; starting from a zero box would wrongly pull in the
      // origin.
      box_ = Extent{p, p};
    }
  }

  void add(const std::optional<Extent>& other) {
    if (!other) return;
    add(other->min);
    add(other->max);
  }

  const std::optional<Extent>& extent() const { return box_; }

 private:
  std::optional<Extent> box_;
};

// Nodes along one axis (upper - lower), or 0 when upper is not above lower.
std::uint64_t nodes_along(std::int64_t lower, std::int64_t upper) {
  if (upper <= lower) return 0;
  // Upper is exclusive: 0 to 5 gives five nodes, 0..4. Unsigned subtraction stays exact where the
  // signed difference would overflow.
  return static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower);
}

// The indices count from 0 at the grid's origin; bound.lower is not added.
Point node(const RegularGrid& grid, double i, double j, double k) {
  const auto& o = grid.header.feature_info;
  const auto& [u, v, w] = grid.cell_vectors;
  return {o[0] + i * u.x + j * v.x + k * w.x, o[1] + i * u.y + j * v.y + k * w.y,
          o[2] + i * u.z + j * v.z + k * w.z};
}

// The lattice is affine in the node indices: its corner nodes span its box.
void add_lattice(Box& box, const RegularGrid& grid) {
  const std::uint64_t n[3] = {nodes_along(grid.bound.lower.x, grid.bound.upper.x),
                              nodes_along(grid.bound.lower.y, grid.bound.upper.y),
                              nodes_along(grid.bound.lower.z, grid.bound.upper.z)};
  // An axis without nodes leaves the box untouched, and n - 1 below would wrap around for zero.
  if (n[0] == 0 || n[1] == 0 || n[2] == 0) return;
  const double last[3] = {static_cast<double>(n[0] - 1), static_cast<double>(n[1] - 1),
                          static_cast<double>(n[2] - 1)};
  // Each bit picks the first or last node of one axis: 6 (binary 110) is first along u, last along
  // v and w.
  for (unsigned corner = 0; corner < 8; ++corner) {
    box.add(node(grid, (corner & 1u) ? last[0] : 0.0, (corner & 2u) ? last[1] : 0.0,
                 (corner & 4u) ? last[2] : 0.0));
  }
}

// Each node with a height stands at that height over its place in the u-v plane, as the
// grid's surface does.
void add_elevations(Box& box, const RegularGrid& grid) {
  if (!grid.elevation) {
    add_lattice(box, grid);
    return;
  }
  const std::uint64_t nu = nodes_along(grid.bound.lower.x, grid.bound.upper.x);
  const std::vector<double>& heights = grid.elevation->values();
  const std::vector<bool>& missing = grid.elevation->missing();
  // `nu` is the divisor in the loop below.
  if (nu == 0) return;
  for (std::size_t n = 0; n < heights.size(); ++n) {
    if (missing[n]) continue;
    // u runs fastest: with nu = 4, entry 6 is node i = 2, j = 1.
    Point p = node(grid, static_cast<double>(n % nu), static_cast<double>(n / nu), 0.0);
    // The height replaces the z of the plane; it is not added to it.
    p.z = heights[n];
    box.add(p);
  }
}

void add_geometry(Box& box, const Geometry& geometry) {
  std::visit(
      [&box](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, Collection> || std::is_same_v<Kind, Subdivided>) {
          for (const Geometry& part : kind.parts) add_geometry(box, part);
        } else if constexpr (std::is_same_v<Kind, SGrid>) {
          for (std::size_t i = 0; i < kind.point_count(); ++i) box.add(kind.point(i));
        } else if constexpr (std::is_same_v<Kind, ElevationGrid>) {
          add_elevations(box, kind.grid);
        } else if constexpr (std::is_same_v<Kind, Voxet> || std::is_same_v<Kind, PlainVoxet>) {
          add_lattice(box, kind.grid);
        } else {
          // Any remaining kind must have `vertices`, so a new kind without them fails to compile
          // until it gets its own branch.
          for (const Point& p : kind.vertices) box.add(p);
        }
      },
      geometry.value());
}

}  // namespace

std::optional<Extent> geometry_extent(const Geometry& geometry) {
  Box box;
  add_geometry(box, geometry);
  return box.extent();
}

double diagonal(const Extent& extent) {
  const double dx = extent.max.x - extent.min.x;
  const double dy = extent.max.y - extent.min.y;
  const double dz = extent.max.z - extent.min.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace vantor::geometry
