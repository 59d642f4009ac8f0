#include "geometry/grid/s_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "geometry/geometry.hpp"
#include "geometry/geometry_error.hpp"
#include "geometry/grid/vertex_matcher.hpp"
#include "helper/thread_pool.hpp"

namespace {

using namespace vantor::geometry;

constexpr std::uint32_t kAllCorners = NodeFlags::kCornerAll;

void push_word(SGrid& grid, std::uint32_t word) {
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
      static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
  ASSERT_TRUE(grid.append_node_flags(bytes));
}

// A nu x nv x nw grid with node (u, v, w) at (u, v, w), flagged with `flags(index)`.
template <class Flags>
SGrid lattice(std::int64_t nu, std::int64_t nv, std::int64_t nw, Flags flags) {
  SGridLayout layout;
  layout.bound = {{0, 0, 0}, {nu, nv, nw}};
  layout.has_node_flags = true;
  GeometryHeader header;
  header.name = "grid";
  header.metadata = {{PropertyName::color(), MetadataValue{Color{}}}};
  SGrid grid = *SGrid::create(std::move(header), layout);
  std::size_t index = 0;
  for (std::int64_t w = 0; w < nw; ++w) {
    for (std::int64_t v = 0; v < nv; ++v) {
      for (std::int64_t u = 0; u < nu; ++u, ++index) {
        grid.push_point(
            Point{static_cast<double>(u), static_cast<double>(v), static_cast<double>(w)});
        push_word(grid, flags(index));
      }
    }
  }
  return grid;
}

SGrid lattice_all(std::int64_t nu, std::int64_t nv, std::int64_t nw, std::uint32_t word) {
  return lattice(nu, nv, nw, [word](std::size_t) { return word; });
}

// Distinct triangles as sets of corner positions, to compare shapes independent of indices.
using Corners = std::tuple<Point, Point, Point>;

std::vector<Corners> corners_of(const Tin& tin) {
  std::vector<Corners> out;
  for (const Triangle& t : tin.triangles) {
    out.emplace_back(tin.vertices[t.vertices[0]], tin.vertices[t.vertices[1]],
                     tin.vertices[t.vertices[2]]);
  }
  return out;
}

// Without node flags no cell is dead and exactly the outer boundary shows: the same faces as
// face bits on the first and last node layer of each axis.
TEST(SGridMesh, WithoutNodeFlagsShowsTheOuterBoundary) {
  for (auto [a, b, c] : {std::tuple{2, 2, 2}, std::tuple{4, 3, 2}, std::tuple{3, 4, 5}}) {
    const std::int64_t nu = a, nv = b, nw = c;
    SGrid flagged = lattice(nu, nv, nw, [&](std::size_t n) {
      const auto u = static_cast<std::int64_t>(n) % nu,
                 v = (static_cast<std::int64_t>(n) / nu) % nv,
                 w = static_cast<std::int64_t>(n) / (nu * nv);
      return ((u == 0 || u == nu - 1) ? NodeFlags::kFaceU : 0u) |
             ((v == 0 || v == nv - 1) ? NodeFlags::kFaceV : 0u) |
             ((w == 0 || w == nw - 1) ? NodeFlags::kFaceW : 0u);
    });
    SGrid plain = flagged;
    plain.node_flags.reset();
    auto tin = convert_to_mesh(plain, false);
    ASSERT_TRUE(tin);
    EXPECT_EQ(tin->triangles, convert_to_mesh(flagged, false)->triangles);
    // Two triangles per boundary cell face.
    const std::size_t cu = nu - 1, cv = nv - 1, cw = nw - 1;
    EXPECT_EQ(tin->triangles.size(), 4 * (cu * cv + cv * cw + cu * cw)) << nu << nv << nw;
  }
}

TEST(SGridMesh, OneCellWithAllCornerBitsShowsSixFaces) {
  auto tin = convert_to_mesh(lattice_all(2, 2, 2, kAllCorners), false);
  ASSERT_TRUE(tin);
  EXPECT_EQ(tin->vertices.size(), 24u);
  EXPECT_EQ(tin->triangles.size(), 12u);
  std::set<std::tuple<double, double, double>> distinct;
  for (const Point& p : tin->vertices) distinct.emplace(p.x, p.y, p.z);
  EXPECT_EQ(distinct.size(), 8u);
  EXPECT_EQ(tin->header.name, "grid");
  EXPECT_EQ(tin->header.metadata.size(), 1u);
  // Face 0 (lower u, corners 0 2 6 4): triangles (P0, P2, P1) and (P0, P3, P2).
  const Point p0{0, 0, 0}, p1{0, 1, 0}, p2{0, 1, 1}, p3{0, 0, 1};
  const auto corners = corners_of(*tin);
  EXPECT_EQ(corners[0], Corners(p0, p2, p1));
  EXPECT_EQ(corners[1], Corners(p0, p3, p2));
  // Matchers agree.
  EXPECT_EQ(
      tin->triangles,
      convert_to_mesh_with<StdVertexMatcher>(lattice_all(2, 2, 2, kAllCorners), false)->triangles);
}

TEST(SGridMesh, CornerBitsPerAxis) {
  struct Case {
    std::uint32_t word;
    std::size_t triangles;
  };

  const Case cases[] = {
      {NodeFlags::kCornerU, 4},
      {NodeFlags::kCornerV | NodeFlags::kCornerW, 8},
      {NodeFlags::kCornerU | NodeFlags::kCornerV | NodeFlags::kCornerW, 12},
      {NodeFlags::kDead | kAllCorners, 0},
      {0xffffffffu &
           ~(NodeFlags::kDead | kAllCorners | NodeFlags::kCornerU | NodeFlags::kCornerV |
             NodeFlags::kCornerW | NodeFlags::kFaceU | NodeFlags::kFaceV | NodeFlags::kFaceW),
       0},
  };
  for (const auto& c : cases) {
    auto tin = convert_to_mesh(lattice_all(2, 2, 2, c.word), false);
    ASSERT_TRUE(tin);
    EXPECT_EQ(tin->triangles.size(), c.triangles) << std::hex << c.word;
  }
}

TEST(SGridMesh, FaceBitShowsTheFacesOfItsFirstCorner) {
  // 3 x 2 x 2 nodes, two cells along u. Node 1 is the first corner of cell 1 and corner 1 of
  // cell 0: its face bit shows face 0 of cell 1 and face 1 of cell 0, one and the same quad.
  auto tin = convert_to_mesh(
      lattice(3, 2, 2, [](std::size_t i) { return i == 1 ? NodeFlags::kFaceU : 0u; }), false);
  ASSERT_TRUE(tin);
  ASSERT_EQ(tin->triangles.size(), 4u);
  // Different face kinds never share vertices.
  EXPECT_EQ(tin->vertices.size(), 8u);
  for (const Point& p : tin->vertices) EXPECT_EQ(p.x, 1);
  const auto corners = corners_of(*tin);
  // Cell 0, face 1 (corners 1 5 7 3) first, then cell 1, face 0 (corners 0 2 6 4).
  EXPECT_EQ(corners[0], Corners(Point{1, 0, 0}, Point{1, 1, 1}, Point{1, 0, 1}));
  EXPECT_EQ(corners[2], Corners(Point{1, 0, 0}, Point{1, 1, 1}, Point{1, 1, 0}));
}

TEST(SGridMesh, DeadBitRemovesTheCell) {
  // Two cells along u; the second is dead whatever its other bits.
  const std::uint32_t dead = NodeFlags::kDead | kAllCorners | NodeFlags::kFaceU;
  auto tin = convert_to_mesh(
      lattice(3, 2, 2, [&](std::size_t i) { return i == 1 ? dead : kAllCorners; }), false);
  ASSERT_TRUE(tin);
  EXPECT_EQ(tin->triangles.size(), 12u);
  for (const Point& p : tin->vertices) EXPECT_LE(p.x, 1);
}

TEST(SGridMesh, SharedVerticesWithinAFaceKind) {
  // Two cells along u, all corners on: the lower-v faces of both cells share two vertices.
  auto tin = convert_to_mesh(lattice_all(3, 2, 2, kAllCorners), false);
  ASSERT_TRUE(tin);
  EXPECT_EQ(tin->triangles.size(), 24u);
  // Faces 0, 1: 4 vertices per cell each (8 + 8); faces 2-5: 6 each (two shared).
  EXPECT_EQ(tin->vertices.size(), 8u + 8u + 4 * 6u);
}

TEST(SGridMesh, CoincidentCornersDropTriangles) {
  struct Case {
    const char* what;
    std::size_t node;  // moved onto node 0's position
    std::size_t triangles;
  };

  // Face 4 (lower w) of a 2 x 2 x 2 cell uses corners 0 1 3 2 as P0..P3.
  const Case cases[] = {
      {"P1 on P0 drops A", 1, 1},
      {"P2 on P0 drops the face", 3, 0},
  };
  for (const auto& c : cases) {
    SGrid grid = lattice_all(2, 2, 2, NodeFlags::kCornerW);  // faces 4 and 5 only
    grid.points[c.node] = grid.points[0];
    auto tin = convert_to_mesh(grid, false);
    ASSERT_TRUE(tin);
    EXPECT_EQ(tin->triangles.size(), c.triangles + 2) << c.what;
  }
  // P1 on P2: only triangle B, (P0, P3, P2), and P1 gets no vertex.
  SGrid grid = lattice_all(2, 2, 2, NodeFlags::kCornerW);
  grid.points[1] = grid.points[3];
  auto tin = convert_to_mesh(grid, false);
  ASSERT_TRUE(tin);
  ASSERT_EQ(tin->triangles.size(), 3u);
  EXPECT_EQ(corners_of(*tin)[0], Corners(Point{0, 0, 0}, Point{0, 1, 0}, Point{1, 1, 0}));
  EXPECT_EQ(tin->vertices.size(), 3u + 4u);
}

TEST(SGridMesh, SplitNodeChangesOnlyItsCorner) {
  // 3 x 3 x 2 nodes: node 4 = (1, 1, 0) is corner 3 of cell 0 only. All w-corner bits: the
  // lower-w faces (kind 4) of the four cells.
  SGrid grid = lattice_all(3, 3, 2, NodeFlags::kCornerW);
  const Point moved{1, 1, -5};
  SplitNode split;
  split.corners[3] = true;
  split.node_index = 4;
  split.point = moved;
  grid.add_split_node(split);
  SplitNode unused;  // a record without corner 3 is skipped by the lookup
  unused.node_index = 4;
  unused.point = {9, 9, 9};
  grid.add_split_node(unused);

  auto tin = convert_to_mesh(grid, false);
  ASSERT_TRUE(tin);
  std::size_t moved_uses = 0, plain_uses = 0;
  for (const auto& [a, b, c] : corners_of(*tin)) {
    for (const Point& p : {a, b, c}) {
      moved_uses += p == moved;
      plain_uses += p == Point{1, 1, 0};
      EXPECT_NE(p, (Point{9, 9, 9}));
    }
  }
  // Cell 0's lower-w face uses corner 3 (P2) in both triangles; the other cells use the node's
  // own point as P3 (cell 1), P1 (cell 2) and P0 (cell 3): 1 + 1 + 2 uses.
  EXPECT_EQ(moved_uses, 2u);
  EXPECT_EQ(plain_uses, 4u);
}

// The conversion written out plainly, one map lookup per corner, to check the fast one against.
Tin reference_mesh(const SGrid& grid) {
  Tin tin;
  const std::size_t du = grid.bound.du(), dv = grid.bound.dv(), dw = grid.bound.dw();
  const std::vector<std::uint32_t> words = grid.node_flags->decode();
  const unsigned table[6][6] = {{0, 2, 6, 4, 12, 15}, {1, 5, 7, 3, 12, 15}, {0, 1, 5, 4, 13, 16},
                                {2, 6, 7, 3, 13, 16}, {0, 1, 3, 2, 14, 17}, {4, 6, 7, 5, 14, 17}};
  std::map<std::tuple<unsigned, double, double, double>, std::size_t> seen;
  auto lookup = [&](unsigned f, const Point& p) {
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
      tin.vertices.push_back(p);
      return tin.vertices.size() - 1;
    }
    auto [it, inserted] =
        seen.try_emplace({f, p.x + 0.0, p.y + 0.0, p.z + 0.0}, tin.vertices.size());
    if (inserted) tin.vertices.push_back(p);
    return it->second;
  };
  for (std::size_t w = 0; w + 1 < dw; ++w) {
    for (std::size_t v = 0; v + 1 < dv; ++v) {
      for (std::size_t u = 0; u + 1 < du; ++u) {
        const std::size_t base = u + du * (v + dv * w);
        if (words[base] >> 23 & 1) continue;
        std::size_t node[8];
        for (unsigned k = 0; k < 8; ++k) {
          node[k] = (u + (k & 1)) + du * ((v + (k >> 1 & 1)) + dv * (w + (k >> 2 & 1)));
        }
        for (unsigned f = 0; f < 6; ++f) {
          const unsigned* c = table[f];
          bool shown = words[node[c[0]]] >> c[4] & 1;
          bool all = true;
          for (unsigned i = 0; i < 4; ++i) {
            all = all && ((words[node[c[i]]] >> c[5] & 1) || (words[node[c[i]]] >> 28 & 1));
          }
          if (!shown && !all) continue;
          Point p[4];
          for (unsigned i = 0; i < 4; ++i) {
            const SplitNode* split = grid.split_nodes.find(node[c[i]], c[i]);
            p[i] = split ? split->point : grid.points[node[c[i]]];
          }
          if (p[0] == p[2]) continue;
          const bool a = !(p[1] == p[0] || p[1] == p[2]);
          const bool b = !(p[3] == p[0] || p[3] == p[2]);
          if (!a && !b) continue;
          std::size_t index[4] = {};
          for (unsigned i = 0; i < 4; ++i) {
            if ((i == 1 && !a) || (i == 3 && !b)) continue;
            index[i] = lookup(f, p[i]);
          }
          if (a) tin.triangles.push_back(Triangle{{index[0], index[2], index[1]}});
          if (b) tin.triangles.push_back(Triangle{{index[0], index[3], index[2]}});
        }
      }
    }
  }
  return tin;
}

// Equal vertex lists, where NaN coordinates count as equal to each other.
bool same_points(const std::vector<Point>& a, const std::vector<Point>& b) {
  auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same(a[i].x, b[i].x) || !same(a[i].y, b[i].y) || !same(a[i].z, b[i].z)) return false;
  }
  return true;
}

TEST(SGridMesh, MatchesThePlainConversionOnRandomGrids) {
  std::mt19937 random(7);
  const std::uint32_t bits[] = {NodeFlags::kFaceU,   NodeFlags::kFaceV,   NodeFlags::kFaceW,
                                NodeFlags::kCornerU, NodeFlags::kCornerV, NodeFlags::kCornerW,
                                NodeFlags::kDead,    kAllCorners};
  for (int round = 0; round < 40; ++round) {
    const std::int64_t nu = 2 + random() % 5, nv = 2 + random() % 5, nw = 2 + random() % 4;
    SGrid grid = lattice(nu, nv, nw, [&](std::size_t) {
      std::uint32_t word = 0;
      for (std::uint32_t bit : bits) word |= (random() % 3 == 0) ? bit : 0u;
      return word;
    });
    // Collapse some nodes onto others (shared and degenerate corners), add a NaN and -0.
    for (Point& p : grid.points) {
      if (random() % 4 == 0) p = grid.points[random() % grid.points.size()];
      if (random() % 50 == 0) p.z = std::numeric_limits<double>::quiet_NaN();
      if (p.x == 0 && random() % 2 == 0) p.x = -0.0;
    }
    for (int s = 0; s < 6; ++s) {
      SplitNode split;
      split.node_index = random() % grid.points.size();
      for (bool& corner : split.corners) corner = random() % 3 == 0;
      split.point =
          random() % 2 == 0 ? grid.points[random() % grid.points.size()] : Point{0.5 * s, 9, -1};
      grid.add_split_node(split);
    }
    const Tin expected = reference_mesh(grid);
    // The same nodes held as 32-bit floats (every coordinate here is one exactly).
    SGrid floats = grid;
    for (const Point& p : grid.points) {
      floats.float_points.push_back(
          FloatPoint{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    floats.points.clear();
    for (const auto& tin :
         {convert_to_mesh(grid, false), convert_to_mesh_with<StdVertexMatcher>(grid, false),
          convert_to_mesh(floats, false)}) {
      ASSERT_TRUE(tin);
      EXPECT_EQ(tin->triangles, expected.triangles) << round;
      EXPECT_TRUE(same_points(tin->vertices, expected.vertices)) << round;
    }
    // Split over the cell layers and merged: the same mesh to the bit (-0 stays -0).
    const auto alone = convert_to_mesh(grid, false);
    for (unsigned threads : {2u, 3u, 4u}) {
      vantor::helper::ThreadPool pool(threads);
      for (const SGrid* g : {&grid, &floats}) {
        const auto split = convert_to_mesh(*g, false, &pool);
        ASSERT_TRUE(split);
        EXPECT_EQ(split->triangles, alone->triangles) << round;
        ASSERT_EQ(split->vertices.size(), alone->vertices.size()) << round;
        EXPECT_EQ(std::memcmp(split->vertices.data(), alone->vertices.data(),
                              alone->vertices.size() * sizeof(Point)),
                  0)
            << round;
      }
    }
  }
}

// Every writer of a grid gets one conversion: the first call converts, later ones share it; a
// copy of the grid converts its own.
TEST(SGridMesh, SharedFaceMeshIsConvertedOnce) {
  const SGrid grid = lattice_all(3, 2, 2, kAllCorners);
  auto first = shared_face_mesh(grid);
  ASSERT_TRUE(first);
  ASSERT_EQ((*first)->parts.size(), 1U);
  const Tin* tin = &(*first)->parts[0];
  const auto plain = convert_to_mesh(grid, false);
  EXPECT_EQ(tin->triangles, plain->triangles);
  EXPECT_TRUE(same_points(tin->vertices, plain->vertices));
  EXPECT_EQ(tin->header.name, "grid");
  EXPECT_EQ(*shared_face_mesh(grid), *first);
  const SGrid copy = grid;
  EXPECT_NE(*shared_face_mesh(copy), *first);

  // Two threads asking at once get the one mesh.
  const SGrid fresh = lattice_all(4, 3, 2, kAllCorners);
  const FaceMesh* seen[2] = {};
  {
    std::jthread a([&] { seen[0] = *shared_face_mesh(fresh); });
    std::jthread b([&] { seen[1] = *shared_face_mesh(fresh); });
  }
  EXPECT_EQ(seen[0], seen[1]);

  SGrid few_points = lattice_all(2, 2, 2, kAllCorners);
  few_points.points.pop_back();
  EXPECT_FALSE(shared_face_mesh(few_points));
  few_points.points.push_back(Point{1, 1, 1});
  EXPECT_TRUE(shared_face_mesh(few_points));
}

TEST(SGridMesh, SplitNodeLookup) {
  SplitNodes nodes;
  for (std::size_t i = 0; i < 6; ++i) {
    SplitNode n;
    n.node_index = 7;
    n.corners[i % 8] = true;
    n.corners[5] = i >= 4;
    n.point = {static_cast<double>(i), 0, 0};
    nodes.add(n);
  }
  ASSERT_NE(nodes.find(7, 5), nullptr);
  EXPECT_EQ(nodes.find(7, 5)->point.x, 4);  // first in insertion order with corner 5
  EXPECT_EQ(nodes.find(7, 0)->point.x, 0);
  EXPECT_EQ(nodes.find(7, 6), nullptr);
  EXPECT_EQ(nodes.find(8, 0), nullptr);
  EXPECT_EQ(nodes.size(), 6u);
}

TEST(SGridMesh, GridsWithoutCellsAreEmpty) {
  for (auto [nu, nv, nw] : {std::tuple{1, 2, 2}, std::tuple{2, 1, 2}, std::tuple{2, 2, 1}}) {
    auto tin = convert_to_mesh(lattice_all(nu, nv, nw, kAllCorners), false);
    ASSERT_TRUE(tin);
    EXPECT_TRUE(tin->triangles.empty());
  }
  SGrid backwards = lattice_all(2, 2, 2, kAllCorners);
  backwards.bound = {{2, 0, 0}, {0, 2, 2}};
  auto tin = convert_to_mesh(backwards, false);
  ASSERT_TRUE(tin);
  EXPECT_TRUE(tin->triangles.empty());
}

TEST(SGridMesh, ShortPointOrFlagListsFail) {
  SGrid few_points = lattice_all(2, 2, 2, kAllCorners);
  few_points.points.pop_back();
  auto a = convert_to_mesh(few_points, false);
  ASSERT_FALSE(a);
  EXPECT_TRUE(a.error().is(GeometryError::Kind::InvalidSGrid));
  EXPECT_EQ(a.error().display(), "Invalid SGrid: the grid holds 7 points but has 8 nodes");

  SGrid few_flags = lattice_all(2, 2, 2, kAllCorners);
  few_flags.node_flags->flag_data.resize(7 * 4 + 3);
  auto b = convert_to_mesh(few_flags, false);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().display(), "Invalid SGrid: the grid holds 7 node flags but has 8 nodes");

  SGrid huge = lattice_all(2, 2, 2, kAllCorners);
  huge.bound.upper = {1 << 30, 1 << 30, 1 << 30};
  EXPECT_FALSE(convert_to_mesh(huge, false));
}

TEST(SGridMesh, CarriedPropertiesFollowTheNewVertices) {
  SGrid grid = lattice_all(2, 2, 2, NodeFlags::kCornerW);
  for (PropertyAlignment alignment : {PropertyAlignment::Points, PropertyAlignment::Cells}) {
    Property id{alignment, PropertyValues(PropertyType::Int64), "id"};
    for (std::int64_t i = 0; i < 8; ++i) {
      ASSERT_TRUE(id.push_value(PropertyValue{std::optional<std::int64_t>{i * 10}}));
    }
    grid.header.properties = {id};
    auto tin = convert_to_mesh(grid, true);
    ASSERT_TRUE(tin);
    ASSERT_EQ(tin->header.properties.size(), 1u);
    const Property& out = tin->header.properties[0];
    ASSERT_EQ(out.values.size(), tin->vertices.size());
    for (std::size_t i = 0; i < tin->vertices.size(); ++i) {
      const Point& p = tin->vertices[i];
      const std::int64_t node = static_cast<std::int64_t>(p.x + 2 * p.y + 4 * p.z);
      const std::int64_t expected = alignment == PropertyAlignment::Points ? node * 10 : 0;
      EXPECT_EQ(out.value_at(i), PropertyValue{std::optional<std::int64_t>{expected}});
    }
    EXPECT_TRUE(convert_to_mesh(grid, false)->header.properties.empty());
  }
  grid.header.properties[0].values = PropertyValues(PropertyType::Int64);
  auto short_property = convert_to_mesh(grid, true);
  ASSERT_FALSE(short_property);
  EXPECT_TRUE(short_property.error().is(GeometryError::Kind::InvalidSGrid));
}

TEST(SGridFilling, FlagsFacesAndIndices) {
  SGrid grid = lattice_all(2, 2, 2, 0);
  const std::uint8_t three[3] = {1, 2, 3};
  auto bad = grid.append_node_flags(three);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().is(GeometryError::Kind::InvalidRegionFlags));
  const std::uint8_t four[4] = {0, 0, 0, 1};
  EXPECT_EQ(*grid.append_node_flags(four), 8u);
  EXPECT_EQ(grid.node_flags->decode().back(), 1u);
  EXPECT_FALSE(grid.append_region_flags(four));  // no region flags on this grid

  const std::size_t plain = grid.find_or_create_face_set("fault", 2, false);
  const std::size_t sided = grid.find_or_create_face_set("fault", 2, true);
  EXPECT_NE(plain, sided);
  EXPECT_EQ(grid.find_or_create_face_set("fault", 99, false), plain);
  grid.add_cell_face(plain, 12, FaceOrientation::UPlus);
  grid.add_cell_face(plain, 13, FaceOrientation::WMinus);
  EXPECT_EQ(debug_string(grid.split_faces.face_sets[plain].at(1)),
            "CellFace { face_orientation: WMinus, cell_index: 13 }");

  const GridBound bound{{0, 0, 0}, {4, 5, 6}};
  EXPECT_EQ(gridpoint_to_index(bound, {1, 2, 3}), 1u + 4 * (2 + 5 * 3));
  EXPECT_EQ(gridpoint_to_index(bound, {4, 0, 0}), std::nullopt);
  EXPECT_EQ(gridpoint_to_index(bound, {0, -1, 0}), std::nullopt);
  EXPECT_EQ(gridpoint_to_index(GridBound{{-2, 0, 0}, {2, 1, 1}}, {-2, 0, 0}), 0u);
  EXPECT_EQ(debug_string(bound),
            "GridBound { lower: Point { x: 0, y: 0, z: 0 }, upper: Point { x: 4, y: 5, z: 6 } }");
}

TEST(VertexMatcher, MatchesByValueAndGrows) {
  std::vector<Point> flat_vertices, std_vertices;
  FlatVertexMatcher flat(flat_vertices, 1);
  StdVertexMatcher reference(std_vertices, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5000; ++i) {
      const Point p{static_cast<double>(i % 97), i * 0.5, i % 2 == 0 ? 0.0 : -0.0};
      EXPECT_EQ(flat.index_of(static_cast<unsigned>(i % 6), p),
                reference.index_of(static_cast<unsigned>(i % 6), p));
    }
  }
  EXPECT_EQ(flat_vertices, std_vertices);
  // 0 and -0 are one point; NaN never matches.
  EXPECT_EQ(flat.index_of(0, {0, 0, 0}), flat.index_of(0, {-0.0, 0, 0}));
  EXPECT_NE(flat.index_of(0, {nan, 0, 0}), flat.index_of(0, {nan, 0, 0}));
}

}  // namespace
