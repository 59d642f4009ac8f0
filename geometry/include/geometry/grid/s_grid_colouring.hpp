#pragma once

#include <cstdint>
#include <span>

#include "geometry/grid/s_grid.hpp"
#include "geometry/grid/voxel_faces.hpp"
#include "geometry/primitive_based.hpp"
#include "geometry/property/property.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

// The visible faces of the live cells of `grid` coloured by `property`, which holds one entry
// per node (a cell's entry is that of its first corner node, as the grid's readers store
// them); `keys` holds one key per entry (kDeadVoxel: no data). A cell is live when its flags
// say so and, for a cell-aligned property, its value is a number and its key not kDeadVoxel.
// A face shows when the flags show it (as convert_to_mesh decides) or its neighbour across it is
// dead by its value. Each face has 4 vertices of its own (triangles as convert_to_mesh orients
// them); the Tin carries the grid's name, metadata and origin and one Points Float64 property
// named as `property`: the cell's value at every vertex of a cell-aligned property, the node's
// value of a node-aligned one (NaN where missing or not a number). Fails with
// GeometryError::InvalidSGrid when the grid holds fewer points or flag words than nodes, or
// `property` or `keys` fewer entries.
vantor::helper::Result<Tin> s_grid_coloured_faces(const SGrid& grid, const Property& property,
                                                  std::span<const std::uint16_t> keys);

// One node layer across `axis` at index round(fraction * (n - 1)): the faces of the live cells
// that lie in it (the lower faces of the cell layer above it, or for the last node layer the
// upper faces of the last cell layer), coloured and failing as s_grid_coloured_faces; NaN
// `fraction` fails, others are clamped to [0, 1].
vantor::helper::Result<Tin> s_grid_section(const SGrid& grid, const Property& property,
                                           std::span<const std::uint16_t> keys, GridAxis axis,
                                           double fraction);

}  // namespace vantor::geometry
