/*
 * Checks the bounding box of each kind of geometry and the marker radius derived from such a box.
 * geometry_extent covers all positions, going into collections and working out the nodes of grids;
 * line_extent looks at lines and points only, and line_radius_for turns its box into a radius. A
 * geometry without a usable position has no box, which is different from a box of zero size.
 */
#include "geometry/geometry_extent.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "geometry/phone/line_mesh.hpp"

namespace {

using namespace vantor::geometry;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

PointSet points(std::vector<Point> vertices) {
  PointSet set;
  set.vertices = std::move(vertices);
  return set;
}

MultiLine line(std::vector<Point> vertices) {
  MultiLine l;
  l.vertices = std::move(vertices);
  // Starting at 1 means that no vertex or a single one gives no segment.
  for (std::size_t i = 1; i < l.vertices.size(); ++i) l.segments.push_back({{i - 1, i}});
  return l;
}

Tin triangle(Point a, Point b, Point c) {
  Tin tin;
  tin.vertices = {a, b, c};
  tin.triangles = {{{0, 1, 2}}};
  return tin;
}

Collection collection(std::vector<Geometry> parts) {
  Collection c;
  c.parts = std::move(parts);
  return c;
}

// A lattice of 3 x 2 x 4 nodes, cells 10 x 20 x 5 from the origin (100, 200, 300).
RegularGrid lattice() {
  RegularGrid grid;
  // The bound counts nodes and its upper end is exclusive, so 3 x 2 x 4 nodes span 2 x 1 x 3
  // cells. The far corner is 100 + 2 * 10, 200 + 1 * 20, 300 + 3 * 5, that is (120, 220, 315).
  grid.bound = {{0, 0, 0}, {3, 2, 4}};
  grid.cell_vectors = {Vec3u{10, 0, 0}, Vec3u{0, 20, 0}, Vec3u{0, 0, 5}};
  grid.header.feature_info = {100, 200, 300};
  return grid;
}

// 3 x 2 nodes, unit cells from (5, 6): the heights of the nodes that have one.
RegularGrid heights(std::vector<std::optional<double>> values) {
  RegularGrid grid;
  grid.bound = {{0, 0, 0}, {3, 2, 1}};
  grid.cell_vectors = {Vec3u{1, 0, 0}, Vec3u{0, 1, 0}, Vec3u{0, 0, 1}};
  grid.header.feature_info = {5, 6, 1000};
  // An empty list never calls append_elevation, which leaves a grid without heights; a list of
  // missing values makes one whose heights are all missing. The cases below expect different boxes
  // for the two.
  for (auto h : values) grid.append_elevation(h);
  return grid;
}

SGrid s_grid(std::vector<Point> nodes) {
  SGrid grid;
  grid.points = std::move(nodes);
  return grid;
}

TEST(GeometryExtent, HoldsEveryPositionAsRead) {
  struct Case {
    const char* what;
    Geometry geometry;
    std::optional<Extent> box;
  };

  // A point with one bad coordinate is dropped whole: {kInf, 2, 2} does not stretch y or z to 2.
  // Heights replace the lattice's own z, so the origin's 1000 shows up only in the grid without
  // heights, and a node with a missing height adds nothing.
  const std::vector<Case> cases = {
      {"no point", points({}), std::nullopt},
      {"one point", points({{1, 2, 3}}), Extent{{1, 2, 3}, {1, 2, 3}}},
      {"a triangle", triangle({0, 0, 0}, {4, -1, 2}, {1, 7, -3}), Extent{{0, -1, -3}, {4, 7, 2}}},
      {"points that are not numbers are left out", points({{kNaN, 0, 0}, {1, 1, 1}, {kInf, 2, 2}}),
       Extent{{1, 1, 1}, {1, 1, 1}}},
      {"only points that are not numbers", points({{kNaN, 0, 0}}), std::nullopt},
      {"the parts of a collection",
       collection({points({{1, 1, 1}}), line({{-5, 0, 0}, {0, 0, 9}}), points({})}),
       Extent{{-5, 0, 0}, {1, 1, 9}}},
      {"a voxet's corner nodes", Voxet{lattice()}, Extent{{100, 200, 300}, {120, 220, 315}}},
      {"a plain voxet", PlainVoxet{lattice()}, Extent{{100, 200, 300}, {120, 220, 315}}},
      {"an elevation grid at its heights", ElevationGrid{heights({1, 2, 3, std::nullopt, 5, -4})},
       Extent{{5, 6, -4}, {7, 7, 5}}},
      {"an elevation grid whose heights are all missing",
       ElevationGrid{heights({std::nullopt, std::nullopt})}, std::nullopt},
      {"an elevation grid without heights: its lattice", ElevationGrid{heights({})},
       Extent{{5, 6, 1000}, {7, 7, 1000}}},
      {"an SGrid's nodes", s_grid({{0, 0, 0}, {2, 3, -1}}), Extent{{0, 0, -1}, {2, 3, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(geometry_extent(c.geometry), c.box) << c.what;
  }
}

TEST(GeometryExtent, MarkersAreSizedByTheBoxOfLinesAndPointsOnly) {
  // The surface is left out of the box of the lines and points.
  const Geometry mixed =
      collection({triangle({0, 0, 0}, {100, 0, 0}, {0, 100, 0}), points({{3, 4, 0}, {3, 4, 0}})});
  // The triangle reaches 100 in x and y but must not enlarge this box; with a surface alone there
  // is no box.
  EXPECT_EQ(line_extent(mixed), (Extent{{3, 4, 0}, {3, 4, 0}}));
  EXPECT_EQ(line_extent(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})), std::nullopt);
  EXPECT_EQ(line_extent(line({{0, 0, 0}, {3, 4, 12}})), (Extent{{0, 0, 0}, {3, 4, 12}}));

  // The radius is 0.005 of the diagonal: 3, 4, 12 has a diagonal of 13, which gives 0.065. A box
  // that is missing, has no size or whose diagonal overflows to infinity falls back to 1.
  const std::vector<std::pair<std::optional<Extent>, double>> radii = {
      {Extent{{0, 0, 0}, {3, 4, 12}}, 0.065},
      {Extent{{1, 1, 1}, {1, 1, 1}}, 1.0},
      {std::nullopt, 1.0},
      {Extent{{-1e308, 0, 0}, {1e308, 0, 0}}, 1.0},  // a diagonal too long for a double
  };
  for (const auto& [box, radius] : radii) EXPECT_DOUBLE_EQ(line_radius_for(box), radius);
}

}  // namespace
