/*
 * Tests the conversion of an elevation grid to a triangle mesh, and the size check when region
 * flags are appended. Heights are listed with u running fastest. A node without a height gets no
 * vertex, so triangle indices count the remaining vertices and not the grid's nodes, and property
 * entries are filtered to match. Triangles are compared corner by corner, so their order and
 * direction are tested too.
 */
#include "geometry/grid/regular_grid.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "geometry/geometry_error.hpp"

namespace {

using namespace vantor::geometry;

constexpr std::optional<double> kNoData = std::nullopt;

// An nu x nv elevation grid with unit cell vectors, origin at (ox, oy).
RegularGrid grid_of(std::int64_t nu, std::int64_t nv, std::vector<std::optional<double>> heights,
                    double ox = 0, double oy = 0) {
  RegularGrid grid;
  // The upper bound is one past the last node, so this spans nu x nv nodes. The number of heights
  // is not checked against it, which lets the failure tests build grids that do not fit.
  grid.bound = {{0, 0, 0}, {nu, nv, 1}};
  grid.cell_vectors = {Vec3u{1, 0, 0}, Vec3u{0, 1, 0}, Vec3u{0, 0, 1}};
  grid.header.name = "surface";
  // The third number is not added to the heights: a height of 5 gives a vertex with z = 5.
  grid.header.feature_info = {ox, oy, 100};
  // Creates the column even when no heights follow, as an empty column and an absent one are
  // different failures.
  grid.elevation.emplace();
  for (auto h : heights) grid.append_elevation(h);
  return grid;
}

TEST(ElevationGrid, FlatSquareTakesDiagonal00To11) {
  // The midpoints of both diagonals coincide here, and the tie goes to c00-c11. Both triangles run
  // clockwise seen from above.
  auto tin = elevation_grid_to_tin(grid_of(2, 2, {5, 5, 5, 5}, 10, 20));
  ASSERT_TRUE(tin);
  EXPECT_EQ(tin->vertices,
            (std::vector<Point>{{10, 20, 5}, {11, 20, 5}, {10, 21, 5}, {11, 21, 5}}));
  // Node order: c00 = 0, c10 = 1, c01 = 2, c11 = 3.
  EXPECT_EQ(tin->triangles, (std::vector<Triangle>{{{0, 2, 3}}, {{0, 3, 1}}}));
  EXPECT_EQ(tin->header.name, "surface");
}

// Another exact tie: the diagonals' midpoints have heights (0 + 2) / 2 and (1 + 1) / 2, both 1,
// and these small numbers involve no rounding.
TEST(ElevationGrid, TiltedPlaneTakesDiagonal00To11) {
  // Heights p00 = 0, p10 = 1, p01 = 1, p11 = 2.
  auto tin = elevation_grid_to_tin(grid_of(2, 2, {0, 1, 1, 2}));
  ASSERT_TRUE(tin);
  EXPECT_EQ(tin->triangles, (std::vector<Triangle>{{{0, 2, 3}}, {{0, 3, 1}}}));
}

TEST(ElevationGrid, RoundingCanPickTheOtherDiagonal) {
  // Exactly, both midpoints are as far from the centroid; rounding decides. Search a few
  // heights for a cell whose rounded distances differ in favour of c01-c10 and check that
  // the triangles follow.
  bool found = false;
  for (int k = 1; k < 2000 && !found; ++k) {
    // Multiples of 0.1 are mostly inexact in binary, which is what makes the two distances differ
    // in their last bits.
    const double h = 0.1 * k;
    auto tin = elevation_grid_to_tin(grid_of(2, 2, {0.3, h, 0.7 * h, 1e-3}, 0.1, 0.7));
    ASSERT_TRUE(tin);
    // Corners c00, c01, c10 mean a cut along c01-c10, so the other half must be c01, c11, c10.
    if (tin->triangles[0] == Triangle{{0, 2, 1}}) {
      EXPECT_EQ(tin->triangles[1], (Triangle{{2, 3, 1}}));
      found = true;
    }
  }
  // Fails if none of the heights tips the choice, which a mere reordering of the sums in the
  // conversion could cause.
  EXPECT_TRUE(found);
}

TEST(ElevationGrid, MissingCorners) {
  struct Case {
    std::vector<std::optional<double>> heights;
    std::vector<Triangle> triangles;
  };

  // Three heights give one triangle, two give none. With c00 missing the vertices move up: c10 is
  // 0, c01 is 1 and c11 is 2, hence (1, 0, 2).
  const Case cases[] = {
      // c11 missing: (c00, c01, c10).
      {{1, 2, 3, kNoData}, {{{0, 2, 1}}}},
      // c00 missing: (c01, c10, c11) in that order.
      {{kNoData, 2, 3, 4}, {{{1, 0, 2}}}},
      {{1, kNoData, kNoData, 4}, {}},
  };
  for (const auto& c : cases) {
    auto tin = elevation_grid_to_tin(grid_of(2, 2, c.heights));
    ASSERT_TRUE(tin);
    EXPECT_EQ(tin->triangles, c.triangles);
  }
  // A grid with no heights at all is valid and gives an empty mesh, not an error.
  auto none = elevation_grid_to_tin(grid_of(3, 3, std::vector<std::optional<double>>(9)));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->vertices.empty());
  EXPECT_TRUE(none->triangles.empty());
}

TEST(ElevationGrid, VerticesIgnoreTheBoundsLowerCorner) {
  RegularGrid grid = grid_of(2, 2, {1, 1, 1, 1});
  // Still 2 x 2 nodes, as only the difference of the corners counts for the size.
  grid.bound = {{5, 5, 0}, {7, 7, 1}};
  auto tin = elevation_grid_to_tin(grid);
  ASSERT_TRUE(tin);
  EXPECT_EQ(tin->vertices[0], (Point{0, 0, 1}));
}

TEST(ElevationGrid, PropertiesKeepTheEntriesOfNodesWithVertices) {
  RegularGrid grid = grid_of(2, 2, {1, kNoData, 3, 4});
  Property p{PropertyAlignment::Points, PropertyValues(PropertyType::Int64), "id"};
  for (std::int64_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(p.push_value(PropertyValue{std::optional<std::int64_t>{i}}));
  }
  grid.header.properties = {p};
  grid.header.metadata = {{PropertyName::color(), MetadataValue{Color{}}}};
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass hands over a named grid and the second a temporary; both must give the same
    // result.
    auto tin = pass == 0 ? elevation_grid_to_tin(grid) : elevation_grid_to_tin(RegularGrid(grid));
    ASSERT_TRUE(tin);
    ASSERT_EQ(tin->header.properties.size(), 1u);
    const Property& out = tin->header.properties[0];
    ASSERT_EQ(out.values.size(), 3u);
    // Node 1 has no height, so ids 0, 2 and 3 remain and entry 1 is now 2.
    EXPECT_EQ(out.value_at(1), PropertyValue{std::optional<std::int64_t>{2}});
    EXPECT_EQ(tin->header.metadata.size(), 1u);
    EXPECT_EQ(tin->header.feature_info[2], 100);
  }

  grid.header.properties[0].push_missing();  // five entries for four nodes
  auto bad = elevation_grid_to_tin(grid);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "Property length and filter list mismatch");
}

TEST(ElevationGrid, Failures) {
  const std::string prefix = "Voxet is not a valid elevation grid (";
  RegularGrid no_column = grid_of(2, 2, {});
  no_column.elevation.reset();

  struct Case {
    RegularGrid grid;
    std::string message;
  };

  // A side needs at least two nodes to form a cell, so the 1 x 5 grid fails although its heights
  // fit. In the last row the product of the sides overflows: wrapped to 64 bits it would be 1,
  // just the number of heights given, so the size check must notice the overflow.
  const Case cases[] = {
      {no_column, "Cannot convert voxet to TIN: No elevation data present."},
      {grid_of(1, 5, {1, 1, 1, 1, 1}),
       "Cannot convert an elevation grid with zero width or length to a mesh."},
      {grid_of(5, 0, {}), "Cannot convert an elevation grid with zero width or length to a mesh."},
      {grid_of(-3, 3, {}), "Cannot convert an elevation grid with zero width or length to a mesh."},
      {grid_of(3, 3, std::vector<std::optional<double>>(8, 1.0)),
       "Elevation data does not correspond to grid size."},
      {grid_of(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
               {1}),
       "Elevation data does not correspond to grid size."},
  };
  for (const auto& c : cases) {
    auto tin = elevation_grid_to_tin(c.grid);
    ASSERT_FALSE(tin) << c.message;
    EXPECT_TRUE(tin.error().is(GeometryError::Kind::InvalidElevationGrid));
    EXPECT_EQ(tin.error().display(), prefix + c.message + ")");
  }
}

std::vector<std::uint8_t> bytes_of(std::size_t count, std::uint8_t first = 1) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

TEST(RegionFlags, AppendChecksTheElementSize) {
  RegionFlags flags;
  flags.esize = 4;
  EXPECT_TRUE(flags.append(bytes_of(8)));
  // Three bytes are no multiple of the element size 4. The call is refused as a whole, leaving the
  // two elements already stored.
  auto r = flags.append(bytes_of(3));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(GeometryError::Kind::InvalidRegionFlags));
  EXPECT_EQ(flags.data.size(), 8u);
}

}  // namespace
