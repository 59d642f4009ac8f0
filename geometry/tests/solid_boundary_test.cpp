/*
 * Checks how the outer skin of a tetrahedral solid is extracted as a triangle mesh: a face met by
 * one tetrahedron is kept, a face between two is dropped, also across the parts of a collection.
 * The solids are cut from one small cube whose face counts can be worked out by hand. Skins are
 * judged by triangle count, by being closed and by the sign of their volume; the skins of several
 * regions are first merged by position, because they close only together.
 */
#include "geometry/phone/solid_boundary.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/property/property.hpp"
#include "mesh_checks.hpp"

namespace {

using namespace vantor::geometry;
using vantor::geometry::testing::closed_and_consistent;
using vantor::geometry::testing::signed_volume6;

// A unit cube split into five tetrahedra (one in the middle), all indices into `cube`.
const std::vector<Point> kCube = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
// The first four cut off corners 0, 3, 5 and 6, the last is the middle one. Each corner piece
// shares one face with the middle, so of 5 * 4 = 20 faces 8 cancel in pairs and 12 remain, two per
// side of the cube.
const std::vector<Tetrahedron> kCubeTetrahedra = {
    {{0, 1, 2, 4}}, {{1, 3, 2, 7}}, {{1, 4, 5, 7}}, {{2, 7, 6, 4}}, {{1, 2, 4, 7}}};

Tetrahedral solid(std::vector<Point> vertices, std::vector<Tetrahedron> tetrahedra) {
  Tetrahedral t;
  t.header.name = "Solid";
  t.vertices = std::move(vertices);
  t.tetrahedra = std::move(tetrahedra);
  return t;
}

// Returns a copy, so the skin does not depend on the geometry's lifetime. The geometry must hold a
// Tin, since the pointer is not checked.
Tin tin_of(const Geometry& g) { return *g.get_if<Tin>(); }

// All parts' triangles as one mesh over one vertex list (equal positions merged).
Tin joined(const Collection& c) {
  Tin all;
  for (const Geometry& part : c.parts) {
    const Tin& tin = *part.get_if<Tin>();
    // Maps the part's own vertex numbers to those in all. Without the merge, edges where two parts
    // meet would have different indices and look open.
    std::vector<std::size_t> index;
    for (const Point& p : tin.vertices) {
      std::size_t i = 0;
      while (i < all.vertices.size() && !(all.vertices[i] == p)) ++i;
      if (i == all.vertices.size()) all.vertices.push_back(p);
      index.push_back(i);
    }
    for (const Triangle& t : tin.triangles) {
      all.triangles.push_back({{index[t.vertices[0]], index[t.vertices[1]], index[t.vertices[2]]}});
    }
  }
  return all;
}

TEST(SolidBoundary, SkinsAreClosedAndFaceOutwards) {
  struct Case {
    const char* what;
    std::vector<Tetrahedron> tetrahedra;
    std::size_t triangles;
  };

  // The second case swaps two corners, which turns the sign of the tetrahedron's volume; its skin
  // must face outwards all the same. Two tetrahedra sharing a face have 8 - 2 = 6 outer faces.
  const std::vector<Case> cases = {
      {"one tetrahedron", {{{0, 1, 2, 4}}}, 4},
      {"one tetrahedron, negatively ordered", {{{0, 2, 1, 4}}}, 4},
      {"two sharing a face", {{{0, 1, 2, 4}}, {{1, 2, 4, 7}}}, 6},
      {"the cube", kCubeTetrahedra, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = solid_boundary(Geometry(solid(kCube, c.tetrahedra)));
    ASSERT_TRUE(result);
    const Tin skin = tin_of(*result);
    EXPECT_EQ(skin.header.name, "Solid");
    EXPECT_EQ(skin.triangles.size(), c.triangles);
    EXPECT_TRUE(closed_and_consistent(skin));
    // A skin turned inside out would still be closed and consistent, so the sign of the volume is
    // tested as well.
    EXPECT_GT(signed_volume6(skin), 0);
  }
}

TEST(SolidBoundary, RegionsKeepTheirFacesAndLoseTheFacesBetweenThem) {
  // Two regions of the cube, each with its own copies of the vertices it uses.
  Collection c;
  c.header.name = "Solid";
  // The lower region has corner pieces 0 and 3, the upper one corner pieces 5 and 6 and the
  // middle. The two regions therefore meet in two faces, which must vanish from both skins.
  std::vector<Tetrahedron> lower(kCubeTetrahedra.begin(), kCubeTetrahedra.begin() + 2);
  std::vector<Tetrahedron> upper(kCubeTetrahedra.begin() + 2, kCubeTetrahedra.end());
  c.parts.push_back(Geometry(solid(kCube, lower)));
  c.parts.push_back(Geometry(solid(kCube, upper)));
  // A depth per vertex shows that each kept vertex keeps its value.
  for (Geometry& part : c.parts) {
    Property depth{PropertyAlignment::Points, PropertyValues(PropertyType::Float64), "depth"};
    for (const Point& p : part.get_if<Tetrahedral>()->vertices) {
      ASSERT_TRUE(depth.push_value(PropertyValue{std::optional<double>{p.z * 10}}));
    }
    part.header().properties.push_back(std::move(depth));
  }
  auto result = solid_boundary(Geometry(std::move(c)));
  ASSERT_TRUE(result);
  const Collection& skins = *result->get_if<Collection>();
  ASSERT_EQ(skins.parts.size(), 2u);
  const Tin& first = *skins.parts[0].get_if<Tin>();
  const Tin& second = *skins.parts[1].get_if<Tin>();
  EXPECT_EQ(first.triangles.size() + second.triangles.size(), 12u);
  // The corner tetrahedra 0 and 1 each give their three outer faces.
  EXPECT_EQ(first.triangles.size(), 6u);
  for (const Tin* tin : {&first, &second}) {
    // Each region leaves two of the eight cube vertices unused, so the column has to shrink
    // together with the vertex list. Comparing with the vertex's own z finds a value left in the
    // wrong row.
    const auto& column = std::get<Float64Column>(tin->header.properties[0].values.column());
    ASSERT_EQ(column.size(), tin->vertices.size());
    for (std::size_t i = 0; i < tin->vertices.size(); ++i) {
      EXPECT_EQ(column.values()[i], tin->vertices[i].z * 10);
    }
  }
  // Either skin alone is open where it met the other region, so the check is made on both
  // together.
  const Tin all = joined(skins);
  EXPECT_TRUE(closed_and_consistent(all));
  EXPECT_GT(signed_volume6(all), 0);
}

TEST(SolidBoundary, UnusedVerticesAreDroppedAndFlatTetrahedraShowNothing) {
  std::vector<Point> vertices = kCube;
  vertices.push_back({5, 5, 5});  // on no tetrahedron
  // The second tetrahedron repeats a corner: no area, no face.
  auto result = solid_boundary(Geometry(solid(vertices, {{{0, 1, 2, 4}}, {{0, 0, 1, 2}}})));
  ASSERT_TRUE(result);
  const Tin skin = tin_of(*result);
  // Vertices 0, 1, 2 and 4 stay in their input order. If the flat tetrahedron's faces were
  // counted, face 0, 1, 2 of the first one would no longer be met just once and would be lost.
  EXPECT_EQ(skin.vertices, (std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(skin.triangles.size(), 4u);
}

// The second tetrahedron lists the corners in reverse, so faces have to match whatever their
// corner order. A solid that has tetrahedra but no skin is an error, unlike the empty solid in the
// next test.
TEST(SolidBoundary, FailsWhenEveryFaceIsInside) {
  // The same tetrahedron twice: each face is met twice.
  auto result = solid_boundary(Geometry(solid(kCube, {{{0, 1, 2, 4}}, {{4, 2, 1, 0}}})));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(),
            "The solid Solid has no outer face: each of its faces is shared by two tetrahedra");
}

TEST(SolidBoundary, LeavesEmptySolidsAndOtherKindsAlone) {
  auto empty = solid_boundary(Geometry(solid({}, {})));
  ASSERT_TRUE(empty);
  // An empty solid still changes kind: the result is a Tin without triangles.
  EXPECT_TRUE(tin_of(*empty).triangles.empty());

  Tin surface;
  surface.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  surface.triangles = {{{0, 1, 2}}};
  auto same = solid_boundary(Geometry(surface));
  ASSERT_TRUE(same);
  EXPECT_EQ(tin_of(*same).triangles, surface.triangles);
}

}  // namespace
