/*
 * Checks the conversion of lines into tubes and of points into octahedra, both as triangle meshes.
 * The options give a radius and a triangle budget, where a budget of 0 means no limit, and a
 * LineMeshes record reports what was made or dropped. Over budget, lines are first thinned and
 * then left out, and points are reduced to an even subset. The results must be closed, face
 * outwards, stay finite and carry the point properties of their source vertices.
 */
#include "geometry/phone/line_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/metadata.hpp"
#include "mesh_checks.hpp"

namespace {

using namespace vantor::geometry;
using vantor::geometry::testing::closed_and_consistent;
using vantor::geometry::testing::signed_volume6;

MultiLine line(std::vector<Point> vertices, std::vector<Segment> segments) {
  MultiLine l;
  l.header.name = "Well";
  l.vertices = std::move(vertices);
  l.segments = std::move(segments);
  return l;
}

// Segments 0-1, 1-2, ... through `n` points.
std::vector<Segment> path(std::size_t n) {
  // Written as i + 1 < n because n - 1 would wrap around to a huge number for n = 0.
  std::vector<Segment> s;
  for (std::size_t i = 0; i + 1 < n; ++i) s.push_back({{i, i + 1}});
  return s;
}

// Returns a copy of the Tin, since the result it lives in ends with this function. made is
// overwritten by the call, so tests can pass the same record again.
Tin meshed(Geometry g, LineMeshOptions options, LineMeshes& made) {
  auto result = mesh_lines(std::move(g), options, made);
  EXPECT_TRUE(result);
  return *result->get_if<Tin>();
}

TEST(MeshLines, TubesAndMarkersAreClosedAndFaceOutwards) {
  const std::vector<Point> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const std::vector<Point> crooked = {{0, 0, 0}, {10, 0, 1}, {10, 10, -5}, {3, 2, 8}, {20, 1, 1}};

  struct Case {
    const char* what;
    MultiLine lines;
    std::size_t triangles;
  };

  // A tube has a ring of 6 vertices at each point, so a segment takes 12 triangles and the two
  // flat ends take 4 each, together 8. The closed square has no ends. A segment of no length adds
  // nothing, and a line with no length at all becomes one octahedron of 8 triangles.
  const std::vector<Case> cases = {
      {"one segment", line({{0, 0, 0}, {0, 0, 10}}, path(2)), 12 + 8},
      {"a crooked open line", line(crooked, path(5)), 4 * 12 + 8},
      {"a closed square", line(square, {{{0, 1}}, {{1, 2}}, {{2, 3}}, {{3, 0}}}), 4 * 12},
      {"a line turning back on itself", line({{0, 0, 0}, {5, 0, 0}, {0, 0, 0.001}}, path(3)),
       2 * 12 + 8},
      {"a repeated point inside", line({{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 5, 0}}, path(4)),
       2 * 12 + 8},
      {"a line of one point", line({{1, 2, 3}}, {}), 8},
      {"a segment of no length", line({{1, 2, 3}, {1, 2, 3}}, path(2)), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineMeshes made;
    const Tin tin = meshed(Geometry(c.lines), {0.5, 0}, made);
    EXPECT_EQ(tin.header.name, "Well");
    EXPECT_EQ(tin.triangles.size(), c.triangles);
    EXPECT_EQ(made.from, c.triangles);
    EXPECT_EQ(made.to, c.triangles);
    EXPECT_TRUE(closed_and_consistent(tin));
    // A closed mesh may still be inside out; a positive volume shows that its faces point
    // outwards.
    EXPECT_GT(signed_volume6(tin), 0);
  }
}

// The line runs along z, so the distance from the axis is just hypot(x, y). Three points with 6
// vertices each make 18, and the middle ring must not be wider or narrower than the others.
TEST(MeshLines, TubesHaveTheRadiusAlongStraightParts) {
  LineMeshes made;
  const Tin tin =
      meshed(Geometry(line({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}}, path(3))), {2, 0}, made);
  ASSERT_EQ(tin.vertices.size(), 18u);
  for (const Point& p : tin.vertices) EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
}

TEST(MeshLines, PointSetsBecomeOctahedraAndKeepAnEvenSubsetWithinTheBudget) {
  PointSet points;
  points.header.name = "Samples";
  for (int i = 0; i < 100; ++i) points.vertices.push_back({static_cast<double>(i), 0, 0});
  LineMeshes made;
  Tin all = meshed(Geometry(points), {0.25, 0}, made);
  EXPECT_EQ(all.triangles.size(), 800u);
  EXPECT_TRUE(closed_and_consistent(all));
  EXPECT_GT(signed_volume6(all), 0);

  // The budget of 100 allows 100 / 8 = 12 whole octahedra. The second kept point is number 8, from
  // 100 / 12 = 8.33 rounded down, and its first vertex is vertex 6, at x = 8 + 0.25.
  Tin some = meshed(Geometry(points), {0.25, 100}, made);
  EXPECT_EQ(some.triangles.size(), 96u);  // 12 points
  EXPECT_EQ(made.points, 100u);
  EXPECT_EQ(made.kept_points, 12u);
  // Every 100/12th point, the first included.
  EXPECT_EQ(some.vertices[0].x, 0.25);
  EXPECT_EQ(some.vertices[6].x, 8.25);
}

// The slow sine is the shape to keep, and the zigzag of 0.01 is detail that thinning can drop.
// Unthinned, 100 segments need 1208 triangles; a budget of 200 leaves room for 16 segments and the
// two ends.
TEST(MeshLines, ThinsLinesToTheBudgetKeepingTheirEnds) {
  std::vector<Point> wiggle;
  for (int i = 0; i <= 100; ++i) {
    wiggle.push_back({static_cast<double>(i), std::sin(i / 10.0) * 5 + (i % 2) * 0.01, 0});
  }
  LineMeshes made;
  const Tin tin = meshed(Geometry(line(wiggle, path(101))), {0.1, 200}, made);
  EXPECT_EQ(made.from, 100u * 12 + 8);
  EXPECT_LE(tin.triangles.size(), 200u);
  EXPECT_EQ(made.to, tin.triangles.size());
  EXPECT_TRUE(made.thinned_lines);
  EXPECT_GT(made.deviation, 0);
  EXPECT_LT(made.deviation, 5);
  EXPECT_TRUE(closed_and_consistent(tin));
  // The end caps sit at both ends of the line.
  double low = 1e9, high = -1e9;
  for (const Point& p : tin.vertices) low = std::min(low, p.x), high = std::max(high, p.x);
  // An end ring stands square to a slanting line, so it reaches past the end by between 0 and the
  // radius of 0.1 in x; the tolerance covers that span.
  EXPECT_NEAR(low, -0.1, 0.11);
  EXPECT_NEAR(high, 100.1, 0.11);
}

// A single segment cannot be thinned further and takes 20 triangles, so a budget of 45 holds two
// of the three. The shortest one is the only one near y = 0, so no vertex may remain there.
TEST(MeshLines, LeavesOutTheShortestLinesWhenThinningIsNotEnough) {
  // Three separate segments of lengths 1, 3 and 2; a budget for two tubes.
  MultiLine l = line({{0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {3, 5, 0}, {0, 9, 0}, {2, 9, 0}},
                     {{{0, 1}}, {{2, 3}}, {{4, 5}}});
  LineMeshes made;
  const Tin tin = meshed(Geometry(l), {0.1, 45}, made);
  EXPECT_EQ(tin.triangles.size(), 40u);
  EXPECT_EQ(made.left_out_lines, 1u);
  for (const Point& p : tin.vertices) EXPECT_GT(p.y, 1);
}

// An empty options value leaves the radius to be worked out from the box. The marker's first
// vertex is its centre moved by the radius along x, from 5 to 6.
TEST(MeshLines, DefaultRadiusFollowsTheObjectsSize) {
  LineMeshes made;
  // Diagonal 200: radius 1.
  const Tin tin = meshed(Geometry(line({{0, 0, 0}, {0, 0, 200}}, path(2))), {}, made);
  for (const Point& p : tin.vertices) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-9);
  // A single point has no size: radius 1.
  PointSet one;
  one.vertices = {{5, 5, 5}};
  const Tin marker = meshed(Geometry(one), {}, made);
  EXPECT_EQ(marker.vertices[0], (Point{6, 5, 5}));
}

// The parts keep their places: the line in part 0 becomes a tube of 12 + 8 triangles, and the
// surface in part 1 is not touched.
TEST(MeshLines, CollectionsMeshEveryLinePartAndLeaveMeshesAlone) {
  Collection c;
  c.parts.push_back(Geometry(line({{0, 0, 0}, {0, 0, 10}}, path(2))));
  Tin surface;
  surface.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  surface.triangles = {{{0, 1, 2}}};
  c.parts.push_back(Geometry(surface));
  LineMeshes made;
  auto result = mesh_lines(Geometry(std::move(c)), {1, 0}, made);
  ASSERT_TRUE(result);
  const auto& parts = result->get_if<Collection>()->parts;
  EXPECT_EQ(parts[0].get_if<Tin>()->triangles.size(), 20u);
  EXPECT_EQ(parts[1].get_if<Tin>()->triangles, surface.triangles);
}

}  // namespace

namespace {

// NaN is refused with an error that names the object. Coordinates of 1e308 are finite and
// accepted, although the difference between two of them, 2e308, overflows a double, so the
// directions and lengths must be worked out without that difference.
TEST(MeshLines, RefusesNaNAndStaysFiniteAtTheLimitsOfADouble) {
  LineMeshes made;
  auto nan = mesh_lines(Geometry(line({{0, 0, std::nan("")}, {1, 0, 0}}, path(2))), {}, made);
  ASSERT_FALSE(nan);
  EXPECT_EQ(nan.error().display(),
            "Cannot make a mesh of Well: its coordinates must be finite numbers, not NaN or "
            "infinity");

  const Tin far =
      meshed(Geometry(line({{0, 0, 1e308}, {1, 0, -1e308}, {0, 1, 1e308}}, path(3))), {}, made);
  for (const Point& p : far.vertices) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  EXPECT_TRUE(closed_and_consistent(far));
}

}  // namespace

namespace {

// A Points Float64 column named "depth" holding each vertex's x (missing at `missing_at`), and
// a Cells column that has no place on the new vertices.
void add_depth(GeometryHeader& header, const std::vector<Point>& vertices, std::size_t missing_at) {
  Property depth;
  depth.name = "depth";
  Property cells;
  cells.name = "per_segment";
  cells.alignment = PropertyAlignment::Cells;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (i == missing_at) {
      // A missing entry still takes up a place, which keeps the column as long as the vertex list.
      depth.push_missing();
    } else {
      ASSERT_TRUE(depth.push_value(PropertyValue{std::optional<double>{vertices[i].x}}));
    }
    ASSERT_TRUE(cells.push_value(PropertyValue{std::optional<double>{1.0}}));
  }
  header.properties = {depth, cells};
}

}  // namespace

TEST(MeshLines, NewVerticesCarryTheirSourceVertexValues) {
  // Vertices 10 apart along x: a new vertex lies within a radius or two of its source vertex.
  std::vector<Point> vertices;
  // x alone identifies the source vertex, while y cycles through 0, 2 and 4 so that the line bends
  // and thinning has something to remove.
  for (int i = 0; i <= 40; ++i) vertices.push_back({10.0 * i, (i % 3) * 2.0, 0});
  MultiLine well = line(vertices, path(vertices.size()));
  add_depth(well.header, vertices, 7);
  PointSet samples;
  samples.header.name = "Samples";
  samples.vertices = vertices;
  add_depth(samples.header, vertices, 7);

  struct Case {
    const char* what;
    Geometry geometry;
    std::size_t budget;
  };

  // A budget of 100 leaves at most 7 of the 40 segments, and 80 leaves 10 of the 41 markers.
  const Case cases[] = {
      {"tube", Geometry(well), 0},
      {"thinned tube", Geometry(well), 100},
      {"markers", Geometry(samples), 0},
      {"some markers", Geometry(samples), 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineMeshes made;
    const Tin tin = meshed(c.geometry, {0.5, c.budget}, made);
    ASSERT_EQ(tin.header.properties.size(), 1u);  // the Cells column is left out
    const Property& depth = tin.header.properties[0];
    EXPECT_EQ(depth.name, "depth");
    EXPECT_EQ(depth.alignment, PropertyAlignment::Points);
    ASSERT_EQ(depth.values.size(), tin.vertices.size());
    const auto& column = std::get<Float64Column>(depth.values.column());
    std::size_t missing = 0;
    for (std::size_t v = 0; v < tin.vertices.size(); ++v) {
      // Rounds to the nearest multiple of 10 to find the source: a vertex at x = 70.4 belongs to
      // 70. This works because the radius of 0.5 moves vertices by far less than 5.
      const double source_x = 10.0 * std::round(tin.vertices[v].x / 10.0);
      if (source_x == 70.0) {
        EXPECT_TRUE(column.is_missing(v)) << v;
        ++missing;
      } else {
        ASSERT_FALSE(column.is_missing(v)) << v;
        EXPECT_EQ(*column.get(v), source_x) << v;
      }
    }
    if (c.budget == 0) {
      // Source vertex 7 is certain to be present only without a budget; thinning may drop it, and
      // then no value is missing.
      EXPECT_EQ(missing, 6u);  // one ring or one octahedron
    }
  }
}
