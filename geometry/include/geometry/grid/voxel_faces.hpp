#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "geometry/grid/regular_grid.hpp"
#include "geometry/primitive_based.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

// The key of a voxel that shows nothing (the colour scale's no-data key).
inline constexpr std::uint16_t kDeadVoxel = 0xFFFF;

// One of a grid's three node axes.
enum class GridAxis : unsigned char { U, V, W };

// The shown faces of the live voxels of `grid` as a triangle mesh. `values` and `keys` hold one
// entry per node (u fastest, then v, then w); a voxel is one cell vector wide along each axis,
// centred on its node, and dead when its value is NaN or its key is kDeadVoxel. A face shows
// between a live voxel and a dead one or the outside. Coplanar neighbouring faces of equal key
// are merged greedily into rectangles (row by row: as wide as the run allows, then as many rows
// as hold the same run); each rectangle has 4 vertices of its own and 2 triangles facing out of
// its voxels, whichever handedness the cell vectors have. When exactly one axis holds a single
// node, the live nodes make a flat sheet in their plane instead, facing along that axis, merged
// the same way. The Tin carries the grid's name, metadata and origin, and one Points Float64
// property `property_name` whose value at each vertex is that of its rectangle's first voxel
// (all voxels of a rectangle share its key). All dead: a Tin without triangles. Fails when
// `values` or `keys` does not hold one entry per node.
vantor::helper::Result<Tin> voxel_faces(const RegularGrid& grid, std::span<const double> values,
                                        std::span<const std::uint16_t> keys,
                                        const std::string& property_name);

// The node layer across `axis` at index round(fraction * (n - 1)) as a sheet in the plane of
// those nodes (as voxel_faces makes for a single-node axis); `fraction` is clamped to [0, 1].
// Fails as voxel_faces does, or when `fraction` is NaN.
vantor::helper::Result<Tin> grid_section(const RegularGrid& grid, std::span<const double> values,
                                         std::span<const std::uint16_t> keys, GridAxis axis,
                                         double fraction, const std::string& property_name);

}  // namespace vantor::geometry
