#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "geometry/geometry_header.hpp"
#include "geometry/grid/grid_bounds.hpp"
#include "geometry/grid/region_flags.hpp"
#include "geometry/primitive_based.hpp"
#include "geometry/property/property_column.hpp"
#include "geometry/vec3u.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

// A lattice of nodes spanned by three cell vectors from the origin (header.feature_info),
// with an optional elevation per node of the u-v plane (u fastest; missing = no data).
struct RegularGrid {
  GridBound bound;
  std::optional<Float64Column> elevation;
  std::array<Vec3u, 3> cell_vectors{};
  std::optional<RegionFlags> region_flags;
  GeometryHeader header;

  // Appends one elevation entry (creating the column if there is none) and returns its index.
  std::size_t append_elevation(std::optional<double> value);
};

// The kinds that hold a RegularGrid; the kind says how it is meant.
struct Voxet {
  RegularGrid grid;
};

struct ElevationGrid {
  RegularGrid grid;
};

struct PlainVoxet {
  RegularGrid grid;
};

// A Tin with one vertex per node that has an elevation and the lattice cells triangulated.
// Fails with GeometryError::InvalidElevationGrid (no elevation column, fewer than two nodes
// along u or v, elevation count other than nu * nv) or with a property filter error.
vantor::helper::Result<Tin> elevation_grid_to_tin(const RegularGrid& grid);

// As above, moving the grid's header (name, properties, metadata) into the result.
vantor::helper::Result<Tin> elevation_grid_to_tin(RegularGrid&& grid);

}  // namespace vantor::geometry
