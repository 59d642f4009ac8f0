#include "geometry/grid/s_grid_colouring.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace vantor::geometry;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A nu x nv x nw grid without node flags (its outer boundary shows), node (u, v, w) at
// (u, v, w), with a property of the given alignment holding one entry per node.
struct Coloured {
  SGrid grid;
  Property property;
  std::vector<std::uint16_t> keys;
};

Coloured coloured(std::int64_t nu, std::int64_t nv, std::int64_t nw, PropertyAlignment alignment,
                  const std::vector<double>& values) {
  SGridLayout layout;
  layout.bound = {{0, 0, 0}, {nu, nv, nw}};
  layout.alignment = alignment;
  Coloured c{*SGrid::create({}, layout), Property(), std::vector<std::uint16_t>()};
  for (std::int64_t w = 0; w < nw; ++w) {
    for (std::int64_t v = 0; v < nv; ++v) {
      for (std::int64_t u = 0; u < nu; ++u) {
        c.grid.push_point(
            Point{static_cast<double>(u), static_cast<double>(v), static_cast<double>(w)});
      }
    }
  }
  c.property.alignment = alignment;
  c.property.name = "porosity";
  for (double value : values) {
    (void)c.property.push_value(PropertyValue{std::optional<double>{value}});
    c.keys.push_back(std::isnan(value) ? kDeadVoxel : static_cast<std::uint16_t>(value));
  }
  return c;
}

const std::vector<double>& vertex_values(const Tin& tin) {
  return std::get<Float64Column>(tin.header.properties.at(0).values.column()).values();
}

TEST(SGridColouring, CellValuesColourTheirFacesAndNoDataCellsOpenTheMesh) {
  // Two cells along u; entries of cells sit at their first corner node.
  std::vector<double> values(12, 0.0);
  values[0] = 3;
  values[1] = 5;
  {
    const Coloured c = coloured(3, 2, 2, PropertyAlignment::Cells, values);
    auto tin = s_grid_coloured_faces(c.grid, c.property, c.keys);
    ASSERT_TRUE(tin);
    // The outer boundary: 10 faces, each with its own 4 vertices and its cell's value.
    EXPECT_EQ(tin->triangles.size(), 20u);
    EXPECT_EQ(tin->vertices.size(), 40u);
    EXPECT_EQ(tin->header.properties[0].name, "porosity");
    std::size_t threes = 0;
    for (double v : vertex_values(*tin)) {
      EXPECT_TRUE(v == 3 || v == 5);
      threes += v == 3;
    }
    EXPECT_EQ(threes, 20u);
  }
  // The second cell without a value: the first shows its face towards it too.
  values[1] = kNaN;
  const Coloured c = coloured(3, 2, 2, PropertyAlignment::Cells, values);
  auto tin = s_grid_coloured_faces(c.grid, c.property, c.keys);
  ASSERT_TRUE(tin);
  EXPECT_EQ(tin->triangles.size(), 12u);
  EXPECT_EQ(vertex_values(*tin), std::vector<double>(24, 3));
  // The plain face mesh is as without colouring.
  EXPECT_EQ(convert_to_mesh(c.grid, false)->triangles.size(), 20u);

  // One entry per cell, as binary files hold them: the same mesh.
  const Coloured per_cell = coloured(3, 2, 2, PropertyAlignment::Cells, {3, kNaN});
  auto same = s_grid_coloured_faces(per_cell.grid, per_cell.property, per_cell.keys);
  ASSERT_TRUE(same) << same.error().display();
  EXPECT_EQ(same->triangles.size(), 12u);
  EXPECT_EQ(vertex_values(*same), std::vector<double>(24, 3));
}

TEST(SGridColouring, NodeValuesColourTheVertices) {
  std::vector<double> values;
  for (int n = 0; n < 12; ++n) values.push_back(n == 4 ? kNaN : n);
  const Coloured c = coloured(3, 2, 2, PropertyAlignment::Points, values);
  auto tin = s_grid_coloured_faces(c.grid, c.property, c.keys);
  ASSERT_TRUE(tin);
  // A node without a value kills no cell.
  EXPECT_EQ(tin->triangles.size(), 20u);
  const std::vector<double>& at = vertex_values(*tin);
  for (std::size_t i = 0; i < tin->vertices.size(); ++i) {
    const Point& p = tin->vertices[i];
    const double node = p.x + 3 * p.y + 6 * p.z;
    if (node == 4) {
      EXPECT_TRUE(std::isnan(at[i]));
    } else {
      EXPECT_EQ(at[i], node);
    }
  }
}

TEST(SGridColouring, SectionsLieInTheNearestNodeLayer) {
  struct Case {
    GridAxis axis;
    double fraction;
    double at;  // the coordinate along the axis
    std::size_t faces;
  };

  // 3 x 2 x 2 nodes: 2 cells along u.
  for (const Case& k : {Case{GridAxis::U, 0, 0, 1}, Case{GridAxis::U, 0.5, 1, 1},
                        Case{GridAxis::U, 1, 2, 1}, Case{GridAxis::W, 0.5, 1, 2}}) {
    SCOPED_TRACE(static_cast<int>(k.axis) * 10 + k.fraction);
    const Coloured c = coloured(3, 2, 2, PropertyAlignment::Cells, std::vector<double>(12, 1));
    auto tin = s_grid_section(c.grid, c.property, c.keys, k.axis, k.fraction);
    ASSERT_TRUE(tin);
    EXPECT_EQ(tin->triangles.size(), 2 * k.faces);
    for (const Point& p : tin->vertices) {
      EXPECT_EQ(k.axis == GridAxis::U ? p.x : p.z, k.at);
    }
  }
}

TEST(SGridColouring, FailsWithTooFewEntries) {
  const Coloured c = coloured(3, 2, 2, PropertyAlignment::Cells, std::vector<double>(12, 1));
  const std::vector<std::uint16_t> short_keys(11, 1);
  EXPECT_FALSE(s_grid_coloured_faces(c.grid, c.property, short_keys));
  EXPECT_FALSE(s_grid_section(c.grid, c.property, c.keys, GridAxis::V, kNaN));
}

}  // namespace
