#pragma once

#include <optional>

#include "geometry/extent.hpp"
#include "geometry/geometry.hpp"

namespace vantor::geometry {

// The box around what `geometry` holds as read: the vertices of a primitive-based kind, the node
// points of an SGrid, the nodes of a voxet's lattice (of an elevation grid, those with a height,
// at that height; without a height column, its lattice) and the parts of a collection. Coordinates
// that are not finite numbers are left out; nothing when no position is left.
std::optional<Extent> geometry_extent(const Geometry& geometry);

// The length of the box's diagonal; infinity when it is too long for a double.
double diagonal(const Extent& extent);

}  // namespace vantor::geometry
