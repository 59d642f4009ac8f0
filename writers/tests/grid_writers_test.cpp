/*
 * Writes small regular grids through the USD and OBJ writers and checks the text or the error that
 * comes back. A grid with elevations is turned into a triangle mesh on the way, while a grid
 * without them, or one passed as a voxet, ends the write with an error. Both writers share one
 * context, which is closed before the files are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "geometry/geometry.hpp"
#include "geometry/grid/regular_grid.hpp"
#include "test_folder.hpp"
#include "writers/obj_writer.hpp"
#include "writers/usd_writer.hpp"
#include "writers/writer_context.hpp"
#include "writers/writer_error.hpp"

namespace {

using namespace vantor::geometry;
using vantor::writers::WriterContext;

// A 2 x 2 node grid with cell vectors (10, 0, 0) and (0, 20, 0) from (100, 200, 0).
RegularGrid grid(bool with_elevation) {
  RegularGrid g;
  g.header.name = "Grid";
  g.header.feature_info = {100, 200, 0};
  // The upper corner is exclusive: 2 x 2 x 1 gives four nodes, matched by the four elevations
  // below, which run along the first axis fastest.
  g.bound = GridBound{GridPoint{0, 0, 0}, GridPoint{2, 2, 1}};
  g.cell_vectors = {Vec3u{10, 0, 0}, Vec3u{0, 20, 0}, Vec3u{0, 0, 1}};
  if (with_elevation) {
    for (double h : {1.0, 2.0, 3.0, 4.0}) g.append_elevation(h);
  }
  return g;
}

class GridWriters : public writers_test::TestFolder {};

TEST_F(GridWriters, ElevationGridIsWrittenAsItsMesh) {
  Collection c;
  c.header.name = "Grid";
  c.parts = {Geometry(ElevationGrid{grid(true)})};
  WriterContext ctx(dir_);
  ASSERT_TRUE(vantor::writers::usd::write_file(Geometry(c), ctx));
  ASSERT_TRUE(vantor::writers::obj::write_file(Geometry(c), ctx));
  ASSERT_TRUE(ctx.close());
  const std::string usd = read("Grid.usda");
  // A node (x, y, h) comes out as (x, h, -y). The last node is (100 + 10, 200 + 20) with elevation
  // 4, hence (110, 4, -220).
  EXPECT_NE(usd.find("points = [(100, 1, -200), (110, 2, -200), (100, 3, -220), (110, 4, -220)]"),
            std::string::npos)
      << usd;
  EXPECT_NE(usd.find("faceVertexCounts = [3, 3]"), std::string::npos);
  // The USD file has already taken the plain name "Grid" in this context, so the OBJ file gets a
  // suffix.
  const std::string obj = read("Grid_1.obj");
  EXPECT_NE(obj.find("s group_0\nv 100 1 200 1.0\n"), std::string::npos) << obj;
  // Counting the letter works because no other line of this file contains an "f"; the four nodes
  // give two triangles.
  EXPECT_EQ(std::count(obj.begin(), obj.end(), 'f'), 2);
}

TEST_F(GridWriters, ConversionErrorsAndVoxetsEndTheWrite) {
  WriterContext ctx(dir_);
  // The message of the failed mesh conversion is carried inside the writer's own error text.
  auto no_data = vantor::writers::usd::write_file(Geometry(ElevationGrid{grid(false)}), ctx);
  ASSERT_FALSE(no_data);
  EXPECT_EQ(no_data.error().display(),
            "Voxet is not a valid elevation grid (Cannot convert voxet to TIN: No elevation data "
            "present.)");
  auto usd = vantor::writers::usd::write_file(Geometry(Voxet{grid(true)}), ctx);
  ASSERT_FALSE(usd);
  EXPECT_EQ(usd.error().display(), "Ordinary Voxet does not support USD-Writer");
  auto obj = vantor::writers::obj::write_file(Geometry(PlainVoxet{grid(true)}), ctx);
  ASSERT_FALSE(obj);
  EXPECT_EQ(obj.error().display(), "Voxets are not supported by the obj writer.");
  EXPECT_TRUE(obj.error().is(vantor::writers::WriterError::Kind::VoxetsNotSupported));
  // The context has seen three refused writes by now, and none of them has left a USD file.
  EXPECT_FALSE(exists("Grid.usda"));
}

}  // namespace
