/*
 * Checks that triangle meshes are thinned to a triangle budget without moving or inventing
 * vertices, and that a budget is split in proportion over several parts. The tests build regular
 * grids in which index, position and column value can be worked out from one another, so a kept
 * vertex can be traced back after its index has changed. Tests that need real simplification skip
 * themselves when can_simplify() is false; those on meshes within the budget, on budget shares and
 * on refused coordinates run in either build.
 */
#include "geometry/phone/simplify_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/property/property.hpp"

namespace {

using namespace vantor::geometry;

// The cross build for Windows has no meshoptimizer (Debian ships it for Linux only).
constexpr const char* kNoSimplifier = "built without the mesh simplifier (meshoptimizer)";

// A wavy n × n grid of vertices far from the origin (a UTM position), with a tex_u column that
// names each vertex.
Tin wavy_grid(std::size_t n, double east = 500000, double north = 5600000) {
  Tin tin;
  tin.header.name = "Top";
  Property tex{PropertyAlignment::Points, PropertyValues(PropertyType::Float64), "tex_u"};
  // Row by row, so grid position (i, j) gets index j * n + i, which the triangles below rely on.
  // The column value stays unique while n is at most 1000: position (3, 2) gives 3002.
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      const double x = static_cast<double>(i), y = static_cast<double>(j);
      tin.vertices.push_back(
          {east + x * 10, north + y * 10, 30 * std::sin(x / 7) * std::cos(y / 5)});
      EXPECT_TRUE(tex.push_value(PropertyValue{std::optional<double>{x * 1000 + y}}));
    }
  }
  tin.header.properties.push_back(std::move(tex));
  // One cell gives two triangles, 2 * (n - 1) * (n - 1) in all, so 32 for n = 5. The diagonal from
  // a + 1 to a + n is walked in opposite directions by the two, which makes them face the same
  // way.
  for (std::size_t j = 0; j + 1 < n; ++j) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const std::size_t a = j * n + i;
      tin.triangles.push_back({{a, a + 1, a + n}});
      tin.triangles.push_back({{a + 1, a + n + 1, a + n}});
    }
  }
  return tin;
}

// Gives points an order for std::set. The comparison is exact, so a vertex moved by the smallest
// amount is not found again.
std::tuple<double, double, double> key(const Point& p) { return {p.x, p.y, p.z}; }

TEST(SimplifyTin, KeepsExactVerticesWithTheirValuesWithinTheBudget) {
  if (!can_simplify()) GTEST_SKIP() << kNoSimplifier;
  const Tin input = wavy_grid(60);
  std::set<std::tuple<double, double, double>> before;
  for (const Point& p : input.vertices) before.insert(key(p));
  for (std::size_t budget : {2000u, 300u, 1u}) {
    SCOPED_TRACE(budget);
    // simplify_tin changes its argument in place, so each budget starts from a fresh copy of the
    // 6962 triangles.
    Tin tin = input;
    const Simplified done = simplify_tin(tin, budget);
    EXPECT_EQ(done.from, input.triangles.size());
    EXPECT_EQ(done.to, tin.triangles.size());
    EXPECT_LE(tin.triangles.size(), budget);
    EXPECT_GE(done.deviation, 0);
    // 30 is the amplitude of the wave. A budget of 1 leaves next to nothing of the surface, so
    // there the deviation only has to be non-negative.
    if (budget >= 300) {
      EXPECT_LT(done.deviation, 30);
    }
    const auto& tex = std::get<Float64Column>(tin.header.properties[0].values.column());
    ASSERT_EQ(tex.size(), tin.vertices.size());
    std::vector<bool> used(tin.vertices.size(), false);
    for (const Triangle& t : tin.triangles) {
      for (std::size_t v : t.vertices) {
        // Must stop the test here, or the next line would write past the end of used.
        ASSERT_LT(v, tin.vertices.size());
        used[v] = true;
      }
    }
    // Each remaining vertex must be on a triangle, be an input vertex and have kept its row of the
    // column. A vertex at (500030, 5600020) goes back to grid position (3, 2) and so must hold
    // 3002.
    for (std::size_t i = 0; i < tin.vertices.size(); ++i) {
      const Point& p = tin.vertices[i];
      EXPECT_TRUE(used[i]);
      EXPECT_TRUE(before.count(key(p)));
      // The vertex's own value: x * 1000 + y of its grid position.
      EXPECT_EQ(tex.values()[i],
                std::round((p.x - 500000) / 10) * 1000 + std::round((p.y - 5600000) / 10));
    }
  }
}

TEST(SimplifyTin, LargeMeshesGoTileByTileWithoutOpeningSeams) {
  if (!can_simplify()) GTEST_SKIP() << kNoSimplifier;
  Tin tin = wavy_grid(400);  // 318 402 triangles: tiled first
  const Simplified done = simplify_tin(tin, 5000);
  EXPECT_LE(done.to, 5000u);
  // The lower limit catches a result that meets the budget by throwing away far more than it has
  // to.
  EXPECT_GT(done.to, 4000u);
  EXPECT_LT(done.deviation, 30);
  // Edges of one triangle only lie on the grid's own border: no tile seam opened.
  std::map<std::pair<std::size_t, std::size_t>, int> edges;
  for (const Triangle& t : tin.triangles) {
    for (int k = 0; k < 3; ++k) {
      const std::size_t a = t.vertices[k], b = t.vertices[(k + 1) % 3];
      // The smaller index goes first, so both directions of an edge count as one. Edges are
      // matched by index, so a seam whose vertices were doubled would also show up as edges
      // counted once.
      ++edges[{std::min(a, b), std::max(a, b)}];
    }
  }
  // Exact comparison works because the border coordinates are whole numbers and kept vertices do
  // not move. The far side is at (400 - 1) * 10 = 3990.
  const auto on_border = [](const Point& p) {
    return p.x == 500000 || p.y == 5600000 || p.x == 500000 + 3990 || p.y == 5600000 + 3990;
  };
  for (const auto& [edge, count] : edges) {
    if (count == 1) {
      EXPECT_TRUE(on_border(tin.vertices[edge.first]) && on_border(tin.vertices[edge.second]));
    }
  }
}

// Needs no simplifier, so there is no skip. The budget equals the triangle count, which pins the
// limit as inclusive.
TEST(SimplifyTin, AMeshWithinTheBudgetStaysAsItIs) {
  const Tin input = wavy_grid(5);
  Tin tin = input;
  const Simplified done = simplify_tin(tin, input.triangles.size());
  EXPECT_EQ(done.to, done.from);
  EXPECT_EQ(tin.vertices, input.vertices);
  EXPECT_EQ(tin.triangles, input.triangles);
}

TEST(SimplifyTin, ReachesTheBudgetWhereLockedBordersStopTheCollapses) {
  if (!can_simplify()) GTEST_SKIP() << kNoSimplifier;
  // Many separate triangles are all border: only clustering can bring them down.
  Tin tin;
  for (std::size_t i = 0; i < 1000; ++i) {
    const double x = static_cast<double>(i % 40), y = static_cast<double>(i / 40);
    // Read before the insert, so that b is the index of the first of the three new vertices. No
    // two triangles share a vertex: they stand 1 apart with legs of 0.5.
    const std::size_t b = tin.vertices.size();
    tin.vertices.insert(tin.vertices.end(), {{x, y, 0}, {x + 0.5, y, 0}, {x, y + 0.5, 0}});
    tin.triangles.push_back({{b, b + 1, b + 2}});
  }
  const Simplified done = simplify_tin(tin, 100);
  EXPECT_LE(done.to, 100u);
  EXPECT_EQ(tin.triangles.size(), done.to);
}

TEST(ShareBudget, SharesInProportionAndGivesTheWholeBudget) {
  struct Case {
    std::vector<std::size_t> counts;
    std::size_t budget;
    std::vector<std::size_t> shares;
  };

  // In the last case the exact shares are 1.5, 1.5 and 2. Rounded down they make 4, and the one
  // left over goes to the earlier of the two tied parts, giving 2, 1, 2.
  const std::vector<Case> cases = {
      {{100, 300}, 100, {25, 75}}, {{1, 1, 1}, 2, {1, 1, 0}},  // ties: earlier parts first
      {{10, 0, 30}, 8, {2, 0, 6}},                             // an empty part gets nothing
      {{5, 6}, 100, {5, 6}},                                   // within the budget: as they are
      {{3, 3, 4}, 5, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    const auto shares = share_budget(c.counts, c.budget);
    EXPECT_EQ(shares, c.shares);
  }
}

TEST(SimplifyMeshes, PartsShareTheBudgetAndOtherKindsPassThrough) {
  if (!can_simplify()) GTEST_SKIP() << kNoSimplifier;
  Collection c;
  c.parts.push_back(Geometry(wavy_grid(30)));  // 1682 triangles
  c.parts.push_back(Geometry(wavy_grid(15)));  // 392 triangles
  Simplified done;
  auto result = simplify_meshes(Geometry(std::move(c)), 500, done);
  ASSERT_TRUE(result);
  const auto& parts = result->get_if<Collection>()->parts;
  const std::size_t first = parts[0].get_if<Tin>()->triangles.size();
  const std::size_t second = parts[1].get_if<Tin>()->triangles.size();
  EXPECT_EQ(done.from, 1682u + 392u);
  EXPECT_EQ(done.to, first + second);
  EXPECT_LE(first, 406u);  // 500 × 1682 / 2074, rounded up at most
  EXPECT_LE(second, 95u);

  PointSet points;
  points.vertices = {{1, 2, 3}};
  // done still holds the differing counts of the run above, so the last check passes only if this
  // call sets them anew.
  auto same = simplify_meshes(Geometry(points), 1, done);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->get_if<PointSet>()->vertices, points.vertices);
  EXPECT_EQ(done.to, done.from);
}

TEST(SimplifyMeshes, RefusesCoordinatesThatAreNotFiniteWhenItHasToSimplify) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (const double bad : {std::nan(""), kInfinity, -kInfinity}) {
    for (const bool in_collection : {false, true}) {
      SCOPED_TRACE(::testing::Message() << bad << (in_collection ? " in a collection" : " alone"));
      Tin tin = wavy_grid(5);  // 32 triangles
      // Index 7 is grid position (2, 1), and one bad coordinate is enough. The collection has no
      // name of its own, so the name in the message must come from the part.
      tin.vertices[7].y = bad;
      Geometry geometry(tin);
      if (in_collection) {
        Collection c;
        c.parts.push_back(std::move(geometry));
        geometry = Geometry(std::move(c));
      }
      Simplified done;
      auto refused = simplify_meshes(geometry, 10, done);
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().display(),
                "Cannot simplify Top: its coordinates must be finite numbers, not NaN or infinity");
      // Within the budget nothing is simplified, so nothing is refused.
      EXPECT_TRUE(simplify_meshes(geometry, 32, done));
    }
  }
}

}  // namespace
