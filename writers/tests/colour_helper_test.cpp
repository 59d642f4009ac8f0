/*
 * Checks how a colour is picked from an object's metadata and how vertex normals are built from
 * triangles. The colour tests compare the debug messages as well as the result, because a fixture
 * collects them through a log sink for as long as the test runs. The normal tests fix the
 * direction given by the winding, then run the same input in strict and lenient mode to separate
 * what is an error from what is only recorded as zero or skipped.
 */
#include "writers/colour_helper.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/geometry_error.hpp"
#include "helper/scoped_log_sink.hpp"

namespace {

using namespace vantor::geometry;
namespace ch = vantor::writers::writer_helper::colour_helper;

class PickPreferredColor : public ::testing::Test {
 protected:
  // Must stay declared before sink_, whose callback appends to it: members are destroyed in
  // reverse order, so the vector outlives the sink.
  std::vector<std::string> debug_;
  const vantor::helper::log::ScopedSink sink_{
      [this](vantor::helper::log::Level level, std::string_view, std::string_view m) {
        if (level == vantor::helper::log::Level::Debug) debug_.emplace_back(m);
      },
      vantor::helper::log::Level::Debug};
};

TEST_F(PickPreferredColor, PreferenceDecidesTheKeyOrder) {
  // Color stands first here, so m_coc can win only through the Constrained preference, not through
  // its position.
  const Metadata m = {{PropertyName::color(), Color{1, 1, 0, 0}},
                      {PropertyName::coc(), Color{1, 0, 0, 1}}};
  EXPECT_EQ(ch::pick_preferred_color(m, ch::ColorSource::Constrained), (Color{1, 0, 0, 1}));
  EXPECT_EQ(ch::pick_preferred_color(m, ch::ColorSource::Feature), (Color{1, 1, 0, 0}));
  EXPECT_EQ(debug_, (std::vector<std::string>{"Using m_coc", "Using Color"}));
}

TEST_F(PickPreferredColor, SkipsNonColoursAndFreeNamesAndTakesTheFirst) {
  // An m_coc entry that holds a string is passed over without ending the search, and the earlier
  // of the two Color entries wins.
  const Metadata m = {{PropertyName::coc(), MetadataValue(std::string("red"))},
                      {PropertyName::color(), Color{1, 0, 1, 0}},
                      {PropertyName::color(), Color{1, 1, 1, 1}}};
  EXPECT_EQ(ch::pick_preferred_color(m, ch::ColorSource::Constrained), (Color{1, 0, 1, 0}));
  // A free name spelled "Color" is not the color() key, so no entry matches and the fallback is
  // returned.
  const Metadata free = {{PropertyName::free("Color"), Color{1, 0, 0, 0}}};
  EXPECT_EQ(ch::pick_preferred_color(free, ch::ColorSource::Feature), ch::kFallbackColor);
  EXPECT_EQ(debug_.back(), "Picking fallback color (Color { a: 1.0, r: 0.8, g: 0.8, b: 0.8 })");
}

TEST(VertexNormals, FollowTheWindingAndWeighByArea) {
  const std::vector<Point> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1); listing the corners
  // backwards flips its sign.
  auto up = ch::vertex_normals(p, std::vector<Triangle>{Triangle{{0, 1, 2}}}, true);
  ASSERT_TRUE(up);
  for (const auto& n : up->normals) EXPECT_EQ(n, (ch::VertexNormal{0, 0, 1}));
  auto down = ch::vertex_normals(p, std::vector<Triangle>{Triangle{{2, 1, 0}}}, true);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->normals[1], (ch::VertexNormal{0, 0, -1}));
  EXPECT_EQ(down->vertex_triangles.triangles_of(1).size(), 1u);
}

TEST(VertexNormals, StrictFailsWhereLenientRecordsZero) {
  // No triangle uses vertex 3, so its normal sum stays zero and has no direction to normalise.
  const std::vector<Point> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {7, 7, 7}};
  const std::vector<Triangle> t = {Triangle{{0, 1, 2}}};
  auto strict = ch::vertex_normals(p, t, true);
  ASSERT_FALSE(strict);
  EXPECT_TRUE(strict.error().is(GeometryError::Kind::NormalizedZeroNormal));
  auto lenient = ch::vertex_normals(p, t, false);
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->normals[3], (ch::VertexNormal{}));

  // The second triangle names vertex 0 twice and so has no area. The calls below take only the
  // first three points, which leaves this triangle as the sole cause of an error.
  const std::vector<Triangle> degenerate = {Triangle{{0, 1, 2}}, Triangle{{0, 0, 1}}};
  auto broken = ch::vertex_normals(std::span(p).first(3), degenerate, true);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is(GeometryError::Kind::DegeneratedTriangle));
  EXPECT_NE(broken.error().display().find("Triangle { vertices: [0, 0, 1] }"), std::string::npos);
  auto skipped = ch::vertex_normals(std::span(p).first(3), degenerate, false);
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->normals[0], (ch::VertexNormal{0, 0, 1}));
  EXPECT_EQ(skipped->vertex_triangles.triangles_of(0).size(), 3u);  // listed twice by (0, 0, 1)
}

}  // namespace
