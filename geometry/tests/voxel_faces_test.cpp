/*
 * Checks the triangle meshes that voxel_faces and grid_section make from a grid with one value and
 * one key per node. Most tests build a small grid with voxels(), run one of the two functions and
 * measure the mesh through vertex_values, normal and expect_facing_out. Hand-counted cases come
 * first, and a randomised test then compares the merged rectangles with a plain walk over the
 * voxels. The checks rely on the mesh layout: each rectangle has four vertices of its own and two
 * triangles, and each vertex carries the value of its voxel.
 */
#include "geometry/grid/voxel_faces.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "mesh_checks.hpp"

namespace {

using namespace vantor::geometry;

constexpr std::uint16_t D = kDeadVoxel;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A voxet's nodes with their keys; each live node's value is its key + 0.25, a dead one's NaN.
struct Voxels {
  RegularGrid grid;
  std::vector<double> values;
  std::vector<std::uint16_t> keys;
};

// nu x nv x nw nodes from the origin with cell vectors along x, y, z of the given lengths (a
// negative length mirrors the frame).
Voxels voxels(std::array<std::int64_t, 3> n, std::vector<std::uint16_t> keys,
              std::array<double, 3> cell = {1, 1, 1}) {
  Voxels out;
  // The upper bound is exclusive, so it doubles as the node count per axis; in_live_voxel reads it
  // that way.
  out.grid.bound = {{0, 0, 0}, {n[0], n[1], n[2]}};
  out.grid.cell_vectors = {Vec3u{cell[0], 0, 0}, Vec3u{0, cell[1], 0}, Vec3u{0, 0, cell[2]}};
  out.grid.header.name = "temperature";
  // The added 0.25 keeps a value distinct from its key, so a mesh that carried keys instead of
  // values would fail. It is exact in binary, which lets the tests compare with EXPECT_EQ.
  for (std::uint16_t key : keys) out.values.push_back(key == D ? kNaN : key + 0.25);
  out.keys = std::move(keys);
  return out;
}

vantor::helper::Result<Tin> faces_of(const Voxels& v) {
  return voxel_faces(v.grid, v.values, v.keys, "t");
}

// Returns a reference, so the Tin must outlive its use. A mesh without properties, or whose first
// one is not a Float64Column, throws here.
const std::vector<double>& vertex_values(const Tin& tin) {
  return std::get<Float64Column>(tin.header.properties.at(0).values.column()).values();
}

std::array<double, 3> sub(const Point& a, const Point& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Cross product of the two edges leaving the first vertex: its direction follows the winding order
// and its length is twice the triangle's area.
std::array<double, 3> normal(const Tin& tin, const Triangle& t) {
  const auto e = sub(tin.vertices[t.vertices[1]], tin.vertices[t.vertices[0]]);
  const auto f = sub(tin.vertices[t.vertices[2]], tin.vertices[t.vertices[0]]);
  return {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
}

// True when the point lies in a live voxel (diagonal frames only).
bool in_live_voxel(const Voxels& v, const std::array<double, 3>& p) {
  const auto& c = v.grid.cell_vectors;
  // A voxel reaches half a cell to each side of its node, so rounding position / cell length finds
  // its index. A mirrored axis works too: z = -1 with cell length -1 gives index 1. The header's
  // feature_info is not applied, so this holds only for grids that start at the origin.
  const std::array<double, 3> index{p[0] / c[0].x, p[1] / c[1].y, p[2] / c[2].z};
  const std::array<std::int64_t, 3> n{v.grid.bound.upper.x, v.grid.bound.upper.y,
                                      v.grid.bound.upper.z};
  std::size_t node = 0;
  std::size_t stride = 1;
  for (int k = 0; k < 3; ++k) {
    const auto i = static_cast<std::int64_t>(std::lround(index[k]));
    // Outside the grid counts as dead, which is why faces on the grid's border pass the check of
    // their front side.
    if (i < 0 || i >= n[k]) return false;
    // Nodes are stored with the first axis running fastest: node = u + n[0] * (v + n[1] * w).
    node += static_cast<std::size_t>(i) * stride;
    stride *= static_cast<std::size_t>(n[k]);
  }
  return v.keys[node] != D && !std::isnan(v.values[node]);
}

// Every triangle has a live voxel just behind it and none just in front of it.
void expect_facing_out(const Voxels& v, const Tin& tin) {
  for (const Triangle& t : tin.triangles) {
    const auto n = normal(tin, t);
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Also guards the divisions by length below; a triangle without area stops the check here.
    ASSERT_GT(length, 0);
    std::array<double, 3> centre{};
    for (std::size_t i : t.vertices) {
      centre[0] += tin.vertices[i].x / 3;
      centre[1] += tin.vertices[i].y / 3;
      centre[2] += tin.vertices[i].z / 3;
    }
    std::array<double, 3> front{}, back{};
    for (int k = 0; k < 3; ++k) {
      // The step of 0.01 stays well inside the neighbouring voxel, as the thinnest cell checked is
      // 0.5. A centre on the border between two voxels of one rectangle may round to either, which
      // does no harm: both are live behind the face and neither is live in front.
      front[k] = centre[k] + 0.01 * n[k] / length;
      back[k] = centre[k] - 0.01 * n[k] / length;
    }
    EXPECT_TRUE(in_live_voxel(v, back));
    EXPECT_FALSE(in_live_voxel(v, front));
  }
}

TEST(VoxelFaces, ShownFacesMergedAndFacingOut) {
  struct Case {
    const char* name;
    std::array<std::int64_t, 3> n;
    std::vector<std::uint16_t> keys;
    std::array<double, 3> cell;
    std::size_t rectangles;
    // Live voxels times cell volume: the scaled case has 2 voxels of 2 * 3 * 0.5 = 3, so 6.
    double volume;
  };

  std::vector<std::uint16_t> hole(27, 7);
  // Node 13 = 1 + 3 * (1 + 3 * 1) is the centre of the 3 x 3 x 3 block, so the hole adds six inner
  // faces to the six outer ones.
  hole[13] = D;
  // Rectangle counts follow from merging per key. Two voxels with different keys show 2 ends and 4
  // sides split in two, 2 + 8 = 10, and no face between them since both are live. The L needs 2
  // rectangles each for top and bottom and 6 for its sides, again 10.
  const std::vector<Case> cases = {
      {"single voxel", {1, 1, 1}, {3}, {1, 1, 1}, 6, 1},
      {"single live voxel among dead", {2, 2, 2}, {D, D, D, 5, D, D, D, D}, {1, 1, 1}, 6, 1},
      {"equal keys merge", {2, 1, 1}, {4, 4}, {1, 1, 1}, 6, 2},
      {"different keys do not merge", {2, 1, 1}, {4, 5}, {1, 1, 1}, 10, 2},
      {"an L of one key", {2, 2, 2}, {1, 1, 1, D, D, D, D, D}, {1, 1, 1}, 10, 3},
      {"a hole inside", {3, 3, 3}, hole, {1, 1, 1}, 12, 26},
      {"scaled cells", {2, 1, 1}, {4, 4}, {2, 3, 0.5}, 6, 6},
      {"left-handed frame", {2, 2, 2}, {1, 2, 1, 1, D, D, D, D}, {1, 1, -1}, 12, 4},
      {"all dead", {2, 2, 2}, std::vector<std::uint16_t>(8, D), {1, 1, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Voxels v = voxels(c.n, c.keys, c.cell);
    auto tin = faces_of(v);
    ASSERT_TRUE(tin);
    EXPECT_EQ(tin->triangles.size(), 2 * c.rectangles);
    EXPECT_EQ(tin->vertices.size(), 4 * c.rectangles);
    ASSERT_EQ(vertex_values(*tin).size(), tin->vertices.size());
    // The sign counts as well: triangles wound inwards would give a negative volume, in the
    // mirrored frame too.
    EXPECT_NEAR(vantor::geometry::testing::signed_volume6(*tin) / 6, c.volume, 1e-9);
    expect_facing_out(v, *tin);
  }
}

TEST(VoxelFaces, SingleVoxelCarriesHeaderValueAndBox) {
  Voxels v = voxels({1, 1, 1}, {9});
  v.grid.header.feature_info = {10, 20, 30};
  // Replaces the 9.25 set by voxels(), so the vertices must take their value from the values array
  // and not from the key.
  v.values[0] = 9.5;
  auto tin = voxel_faces(v.grid, v.values, v.keys, "temperature");
  ASSERT_TRUE(tin);
  EXPECT_EQ(tin->header.name, "temperature");
  EXPECT_EQ(tin->header.feature_info, v.grid.header.feature_info);
  ASSERT_EQ(tin->header.properties.size(), 1u);
  EXPECT_EQ(tin->header.properties[0].name, "temperature");
  EXPECT_EQ(tin->header.properties[0].alignment, PropertyAlignment::Points);
  // Six faces of four vertices each, none shared between faces.
  EXPECT_EQ(vertex_values(*tin), std::vector<double>(24, 9.5));
  // The voxel is centred on its node.
  for (const Point& p : tin->vertices) {
    EXPECT_EQ(std::abs(p.x - 10), 0.5);
    EXPECT_EQ(std::abs(p.y - 20), 0.5);
    EXPECT_EQ(std::abs(p.z - 30), 0.5);
  }
}

TEST(VoxelFaces, NaNValueKillsAVoxelWhateverItsKey) {
  Voxels v = voxels({2, 1, 1}, {4, 4});
  v.values[1] = kNaN;
  auto tin = faces_of(v);
  ASSERT_TRUE(tin);
  // Only the first voxel is left, with six faces of two triangles; the side towards the killed
  // voxel is now shown.
  EXPECT_EQ(tin->triangles.size(), 12u);
  EXPECT_NEAR(vantor::geometry::testing::signed_volume6(*tin) / 6, 1, 1e-12);
}

TEST(VoxelFaces, OneNodeThickGridIsASheetInTheNodesPlane) {
  // 3 x 2 nodes, one layer: two keys and one dead node.
  const Voxels v = voxels({3, 2, 1}, {1, 1, 2, 1, 1, D});
  auto tin = faces_of(v);
  ASSERT_TRUE(tin);
  // The 2 x 2 block of key 1 is one rectangle, the key-2 node another.
  EXPECT_EQ(tin->triangles.size(), 4u);
  double area = 0;
  for (const Triangle& t : tin->triangles) {
    const auto n = normal(*tin, t);
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(n[1], 0);
    EXPECT_GT(n[2], 0);
    area += n[2] / 2;
  }
  // Five live nodes of unit area each.
  EXPECT_EQ(area, 5);
  for (const Point& p : tin->vertices) EXPECT_EQ(p.z, 0);
}

TEST(VoxelFaces, SectionsTakeTheNearestNodeLayer) {
  // 3 x 4 x 5 nodes; key = index along the sectioned axis, so every section shows one key.
  const std::array<std::int64_t, 3> n{3, 4, 5};

  struct Case {
    GridAxis axis;
    double fraction;
    std::uint16_t layer;
  };

  // The layer is fraction * (count - 1) rounded to the nearest, halves upwards: V at 0.5 gives
  // 1.5, so layer 2 of 0..3. Fractions outside 0..1 are clamped to the first or last layer.
  const std::vector<Case> cases = {
      {GridAxis::U, 0, 0},   {GridAxis::U, 0.5, 1}, {GridAxis::U, 1, 2},
      {GridAxis::V, 0.5, 2}, {GridAxis::W, 0, 0},   {GridAxis::W, 0.5, 2},
      {GridAxis::W, 1, 4},   {GridAxis::W, 7, 4},   {GridAxis::W, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.axis) * 100 + c.fraction);
    const auto a = static_cast<std::size_t>(c.axis);
    std::vector<std::uint16_t> keys;
    // The u loop must stay innermost to match the grid's node order.
    for (std::int64_t w = 0; w < n[2]; ++w) {
      for (std::int64_t vv = 0; vv < n[1]; ++vv) {
        for (std::int64_t u = 0; u < n[0]; ++u) {
          const std::array<std::int64_t, 3> at{u, vv, w};
          keys.push_back(static_cast<std::uint16_t>(at[a]));
        }
      }
    }
    const Voxels v = voxels(n, keys);
    auto tin = grid_section(v.grid, v.values, v.keys, c.axis, c.fraction, "t");
    ASSERT_TRUE(tin);
    // One key fills the whole layer, so it merges into a single rectangle.
    ASSERT_EQ(tin->triangles.size(), 2u);
    EXPECT_EQ(vertex_values(*tin), std::vector<double>(4, c.layer + 0.25));
    for (const Point& p : tin->vertices) {
      EXPECT_EQ((std::array<double, 3>{p.x, p.y, p.z}[a]), c.layer);
    }
    EXPECT_GT(normal(*tin, tin->triangles[0])[a], 0);
  }
  const Voxels v = voxels(n, std::vector<std::uint16_t>(60, 1));
  // NaN cannot be clamped to a layer, so it is an error.
  EXPECT_FALSE(grid_section(v.grid, v.values, v.keys, GridAxis::W, kNaN, "t"));
}

TEST(VoxelFaces, FailsWithoutOneValueAndKeyPerNode) {
  const Voxels v = voxels({2, 2, 2}, std::vector<std::uint16_t>(8, 1));
  const std::vector<double> short_values(7, 1.0);
  EXPECT_FALSE(voxel_faces(v.grid, short_values, v.keys, "t"));
  const std::vector<std::uint16_t> short_keys(7, 1);
  EXPECT_FALSE(voxel_faces(v.grid, v.values, short_keys, "t"));
  EXPECT_FALSE(grid_section(v.grid, v.values, short_keys, GridAxis::U, 0, "t"));
}

// A unit face: axis, twice its plane coordinate, its cell on the two other axes (in axis
// order), whether it faces up the axis, its key.
using UnitFace = std::tuple<int, std::int64_t, std::int64_t, std::int64_t, bool, int>;

// The merged rectangles cover exactly the unit faces a voxel-by-voxel walk shows, each once,
// with the key of their voxels, on random grids of a few keys.
TEST(VoxelFaces, MergedRectanglesCoverExactlyTheShownUnitFaces) {
  // The fixed seed repeats the same rounds on every run with one standard library; the
  // distributions may differ between libraries.
  std::mt19937 random(29);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::array<std::int64_t, 3> n{};
    // At least two nodes per axis, so that no round produces the open sheet of a one-node-thick
    // grid.
    for (auto& count : n) count = std::uniform_int_distribution<std::int64_t>(2, 6)(random);
    const double dead = std::uniform_real_distribution<double>(0, 0.6)(random);
    const int key_count = std::uniform_int_distribution<int>(1, 3)(random);
    std::vector<std::uint16_t> keys;
    for (std::int64_t i = 0; i < n[0] * n[1] * n[2]; ++i) {
      const bool is_dead = std::uniform_real_distribution<double>(0, 1)(random) < dead;
      keys.push_back(is_dead ? D
                             : static_cast<std::uint16_t>(
                                   std::uniform_int_distribution<int>(0, key_count - 1)(random)));
    }
    const Voxels v = voxels(n, keys);
    const auto key_at = [&](std::array<std::int64_t, 3> p) -> int {
      for (int k = 0; k < 3; ++k) {
        // Treating the outside as dead makes border faces count as shown.
        if (p[k] < 0 || p[k] >= n[k]) return D;
      }
      return keys[static_cast<std::size_t>(p[0] + n[0] * (p[1] + n[1] * p[2]))];
    };
    std::set<UnitFace> expected;
    for (std::int64_t w = 0; w < n[2]; ++w) {
      for (std::int64_t y = 0; y < n[1]; ++y) {
        for (std::int64_t u = 0; u < n[0]; ++u) {
          const std::array<std::int64_t, 3> p{u, y, w};
          const int key = key_at(p);
          if (key == D) continue;
          for (int axis = 0; axis < 3; ++axis) {
            // a and b are the two other axes in rising order: 1 and 2 for axis 0, 0 and 2 for axis
            // 1, 0 and 1 for axis 2.
            const int a = axis == 0 ? 1 : 0;
            const int b = axis == 2 ? 1 : 2;
            for (int side : {-1, 1}) {
              auto q = p;
              q[axis] += side;
              // A live neighbour hides the face whatever its key.
              if (key_at(q) != D) continue;
              // Doubling keeps the plane a whole number: the upper face of voxel 3 lies at 3.5 and
              // is stored as 7.
              expected.emplace(axis, 2 * p[axis] + side, p[a], p[b], side > 0, key);
            }
          }
        }
      }
    }

    auto tin = faces_of(v);
    ASSERT_TRUE(tin);
    const std::vector<double>& values = vertex_values(*tin);
    // A multiset, so that overlapping rectangles show up as repeated faces instead of vanishing.
    std::multiset<UnitFace> got;
    for (std::size_t r = 0; 4 * r < tin->vertices.size(); ++r) {
      std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
      for (std::size_t i = 4 * r; i < 4 * r + 4; ++i) {
        const std::array<double, 3> p{tin->vertices[i].x, tin->vertices[i].y, tin->vertices[i].z};
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], p[k]);
          hi[k] = std::max(hi[k], p[k]);
        }
        EXPECT_EQ(values[i], values[4 * r]);
      }
      const auto nrm = normal(*tin, tin->triangles[2 * r]);
      EXPECT_EQ(normal(*tin, tin->triangles[2 * r + 1]), nrm);
      // A rectangle is flat along exactly one axis, the one where its lowest and highest
      // coordinates agree.
      const int axis = lo[0] == hi[0] ? 0 : lo[1] == hi[1] ? 1 : 2;
      const int a = axis == 0 ? 1 : 0;
      const int b = axis == 2 ? 1 : 2;
      const int key = static_cast<int>(values[4 * r] - 0.25);
      // Splits the rectangle back into unit cells: an extent from -0.5 to 2.5 covers the indices 0
      // to 2.
      for (auto i = std::lround(lo[a] + 0.5); i <= std::lround(hi[a] - 0.5); ++i) {
        for (auto j = std::lround(lo[b] + 0.5); j <= std::lround(hi[b] - 0.5); ++j) {
          got.emplace(axis, std::lround(2 * lo[axis]), i, j, nrm[axis] > 0, key);
        }
      }
    }
    EXPECT_EQ(got.size(), expected.size());
    // Both containers iterate in the same tuple order, so a missing, extra or repeated face breaks
    // the match.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin(), expected.end()));
    expect_facing_out(v, *tin);
  }
}

}  // namespace
