/*
 * Turns a regular elevation grid into a triangle mesh. build_mesh checks the bounds and the
 * elevation count, emits a vertex for each node that has a height, then joins neighbouring
 * vertices into up to two triangles per cell. Its keep flags, in node order, are then used to
 * filter the properties so that they line up with the vertices. The two elevation_grid_to_tin
 * overloads share this path: one copies the grid's header data, the other filters and moves it.
 */
#include "geometry/grid/regular_grid.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "geometry/geometry_error.hpp"
#include "helper/floats.hpp"
#include "helper/huge_pages.hpp"

namespace vantor::geometry {

namespace {

constexpr std::size_t kNoVertex = std::numeric_limits<std::size_t>::max();

// Nodes along one axis (upper - lower), or 0 when upper is not above lower.
std::uint64_t nodes_along(std::int64_t lower, std::int64_t upper) {
  if (upper <= lower) return 0;
  // Subtracting as unsigned stays defined for spans wider than int64 can hold. The upper bound is
  // exclusive: 0 to 3 gives 3 nodes.
  return static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower);
}

// True when the cell takes the diagonal c00-c11; the operations run in a fixed order so
// that rounding picks the same diagonal every time.
bool takes_diagonal_00_11(const Point& p00, const Point& p01, const Point& p10, const Point& p11) {
  const Point a{(p00.x + p11.x) * 0.5, (p00.y + p11.y) * 0.5, (p11.z + p00.z) * 0.5};
  const Point b{(p01.x + p10.x) * 0.5, (p01.y + p10.y) * 0.5, (p10.z + p01.z) * 0.5};
  // Equal midpoints mean the corners form a flat parallelogram, where either diagonal gives the
  // same surface.
  if (a == b) return true;
  const Point g{(p11.x + ((p00.x + p01.x) + p10.x)) * 0.25,
                (p11.y + ((p00.y + p01.y) + p10.y)) * 0.25,
                (p11.z + ((p00.z + p01.z) + p10.z)) * 0.25};
  const double da = std::abs(a.z - g.z) + (std::abs(a.y - g.y) + std::abs(a.x - g.x));
  const double db = std::abs(b.z - g.z) + (std::abs(b.y - g.y) + std::abs(b.x - g.x));
  if (vantor::helper::floats::approx_eq(da, 0.0)) return true;
  // In exact arithmetic both midpoints lie equally far from the mean g, so ties go to c00-c11 and
  // only rounding picks the other diagonal. Corner heights 0, 0, 0 and 4 (at c11) give midpoints 2
  // and 0, mean 1 and distances 1 and 1: true. A NaN distance also ends up true.
  return !(da > db);
}

// Checks the grid and builds the vertices and triangles; `keep` receives the per-node flags
// that say which nodes got a vertex.
vantor::helper::Result<Tin> build_mesh(const RegularGrid& grid, std::vector<bool>& keep) {
  if (!grid.elevation) {
    return GeometryError::InvalidElevationGrid(
        "Cannot convert voxet to TIN: No elevation data present.");
  }
  const std::uint64_t nu = nodes_along(grid.bound.lower.x, grid.bound.upper.x);
  const std::uint64_t nv = nodes_along(grid.bound.lower.y, grid.bound.upper.y);
  if (nu < 2 || nv < 2) {
    return GeometryError::InvalidElevationGrid(
        "Cannot convert an elevation grid with zero width or length to a mesh.");
  }
  const Float64Column& elevation = *grid.elevation;
  // The division test runs first so that a wrapped nu * nv cannot match the size; nv is at least 2
  // here.
  if (nu > std::numeric_limits<std::uint64_t>::max() / nv || elevation.size() != nu * nv) {
    return GeometryError::InvalidElevationGrid("Elevation data does not correspond to grid size.");
  }
  const std::size_t cols = static_cast<std::size_t>(nu);
  const std::size_t rows = static_cast<std::size_t>(nv);
  const std::size_t nodes = cols * rows;

  Tin tin;
  const Vec3u& du = grid.cell_vectors[0];
  const Vec3u& dv = grid.cell_vectors[1];
  const double ox = grid.header.feature_info[0];
  const double oy = grid.header.feature_info[1];
  const std::vector<double>& heights = elevation.values();
  const std::vector<bool>& missing = elevation.missing();

  // Maps node index to vertex index, which drift apart after the first missing node: with only
  // node 1 missing, node 4 gets vertex 3.
  std::vector<std::size_t> vertex_of(nodes, kNoVertex);
  keep.assign(nodes, false);
  tin.vertices.reserve(nodes);
  helper::advise_huge_pages(tin.vertices);
  for (std::size_t m = 0, n = 0; m < rows; ++m) {
    const double fm = static_cast<double>(m);
    for (std::size_t i = 0; i < cols; ++i, ++n) {
      if (missing[n]) continue;
      const double fi = static_cast<double>(i);
      vertex_of[n] = tin.vertices.size();
      keep[n] = true;
      tin.vertices.push_back(
          Point{ox + fi * du.x + fm * dv.x, oy + fi * du.y + fm * dv.y, heights[n]});
    }
  }

  tin.triangles.reserve(2 * (cols - 1) * (rows - 1));
  helper::advise_huge_pages(tin.triangles);
  const std::vector<Point>& p = tin.vertices;
  for (std::size_t m = 0; m + 1 < rows; ++m) {
    for (std::size_t i = 0; i + 1 < cols; ++i) {
      const std::size_t c00 = vertex_of[i + cols * m];
      const std::size_t c01 = vertex_of[i + cols * (m + 1)];
      const std::size_t c10 = vertex_of[i + 1 + cols * m];
      const std::size_t c11 = vertex_of[i + 1 + cols * (m + 1)];
      // A cell with fewer than three corners present gets no triangle, which leaves a hole in the
      // mesh.
      const int present =
          (c00 != kNoVertex) + (c01 != kNoVertex) + (c10 != kNoVertex) + (c11 != kNoVertex);
      if (present == 4) {
        if (takes_diagonal_00_11(p[c00], p[c01], p[c10], p[c11])) {
          tin.triangles.push_back(Triangle{{c00, c01, c11}});
          tin.triangles.push_back(Triangle{{c00, c11, c10}});
        } else {
          tin.triangles.push_back(Triangle{{c00, c01, c10}});
          tin.triangles.push_back(Triangle{{c01, c11, c10}});
        }
      } else if (present == 3) {
        Triangle t;
        std::size_t k = 0;
        for (std::size_t c : {c00, c01, c10, c11}) {
          if (c != kNoVertex) t.vertices[k++] = c;
        }
        tin.triangles.push_back(t);
      }
    }
  }
  return tin;
}

}  // namespace

std::size_t RegularGrid::append_elevation(std::optional<double> value) {
  // The first append creates the column even for an empty value, so build_mesh can tell a grid
  // without elevation data from one whose heights are missing.
  if (!elevation) elevation.emplace();
  elevation->push(value);
  return elevation->size() - 1;
}

vantor::helper::Result<Tin> elevation_grid_to_tin(const RegularGrid& grid) {
  std::vector<bool> keep;
  VANTOR_TRY(Tin tin, build_mesh(grid, keep));
  tin.header.properties.reserve(grid.header.properties.size());
  for (const Property& property : grid.header.properties) {
    VANTOR_TRY(Property filtered, property.filtered(keep));
    tin.header.properties.push_back(std::move(filtered));
  }
  tin.header.name = grid.header.name;
  tin.header.metadata = grid.header.metadata;
  tin.header.feature_info = grid.header.feature_info;
  tin.header.feature_flag = grid.header.feature_flag;
  return tin;
}

vantor::helper::Result<Tin> elevation_grid_to_tin(RegularGrid&& grid) {
  std::vector<bool> keep;
  VANTOR_TRY(Tin tin, build_mesh(grid, keep));
  // Filtering works in place, before the header is moved. A failure returns early with the earlier
  // properties already filtered, so callers must treat the grid as given up either way.
  for (Property& property : grid.header.properties) VANTOR_TRY_VOID(property.filter(keep));
  tin.header = std::move(grid.header);
  return tin;
}

}  // namespace vantor::geometry
