// GOCAD Well objects: the line of the well path, in its PATH and minimum-curvature forms.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "captured_warnings.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/gocad/parse_gocad.hpp"

namespace {

using namespace vantor::parsers::gocad;
using Warnings = vantor::parsers::testing::CapturedWarnings;
using vantor::geometry::MultiLine;
using vantor::geometry::Point;

vantor::helper::Result<vantor::parsers::FileGeometries> parse(const std::string& text) {
  return parse_gocad(text, GocadParseOptions{});
}

std::string well(const std::string& lines, const std::string& zpositive = "Elevation") {
  return "GOCAD Well 1\nHEADER {\nname:W\n}\nZPOSITIVE " + zpositive + "\n" + lines + "END\n";
}

// The path of a well that parses, or a failure of the test.
std::vector<Point> path_of(const std::string& text) {
  auto result = parse(text);
  EXPECT_TRUE(result) << result.error().display();
  if (!result) return {};
  EXPECT_EQ(result->header.name, "W");
  const MultiLine* line = result->parts.at(0).get_if<MultiLine>();
  EXPECT_NE(line, nullptr);
  EXPECT_EQ(line->segments.size(), line->vertices.empty() ? 0 : line->vertices.size() - 1);
  for (std::size_t i = 0; i < line->segments.size(); ++i) {
    EXPECT_EQ(line->segments[i].vertices, (std::array<std::size_t, 2>{i, i + 1}));
  }
  return line->vertices;
}

Point minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

void expect_near(const Point& got, const Point& want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
}

TEST(Well, PathStationsFromTheReferencePoint) {
  // The reference point, then each station (x+dx, y+dy, z).
  EXPECT_EQ(path_of(well("WREF 100 200 10\nPATH 5 5 1 2\nPATH 20 -10 3 4\n")),
            (std::vector<Point>{{100, 200, 10}, {101, 202, 5}, {103, 204, -10}}));
  // A first station at measured depth 0 is the collar (here above the reference: a kelly
  // bushing); ZPOSITIVE Depth negates z.
  EXPECT_EQ(path_of(well("WREF 100 200 10\nPATH 0 8 0 0\nPATH 20 28 3 4\n", "Depth")),
            (std::vector<Point>{{100, 200, -8}, {103, 204, -28}}));
  // No station: the reference point alone.
  EXPECT_EQ(path_of(well("WREF 1 2 3\n")), (std::vector<Point>{{1, 2, 3}}));
}

TEST(Well, MinimumCurvatureSurvey) {
  const std::string survey = "DEVIATION_SURVEY \"Minimum Curvature\"\n";
  // Straight down: the depth along the hole.
  EXPECT_EQ(path_of(well("WREF 0 0 0\n" + survey + "STATION 0 0 0\nSTATION 100 0 0\n")),
            (std::vector<Point>{{0, 0, 0}, {0, 0, -100}}));
  // A build from vertical to horizontal over 100 m is a quarter circle of radius 200/π: it ends
  // that far north and that far down. Azimuth 90 (east) turns it onto x.
  const double r = 200 / std::numbers::pi;
  auto north = path_of(well("WREF 10 20 30\n" + survey + "STATION 0 0 0\nSTATION 100 90 0\n"));
  ASSERT_EQ(north.size(), 2u);
  expect_near(north[1], {10, 20 + r, 30 - r});
  auto east = path_of(well("WREF 0 0 0\n" + survey + "STATION 0 0 90\nSTATION 100 90 90\n"));
  ASSERT_EQ(east.size(), 2u);
  expect_near(east[1], {r, 0, -r});
  // Without a station at 0 the hole runs vertically from the reference point to the first
  // station; in a depth frame z grows with depth before it is negated. Straight inclined holes
  // (β = 0) move along their direction.
  auto tied =
      path_of(well("WREF 0 0 5\nSTATION 50 0 0\nSTATION 60 60 90\nSTATION 70 60 90\n", "Depth"));
  ASSERT_EQ(tied.size(), 4u);
  expect_near(tied[1], {0, 0, -55});
  const double s = std::sin(std::numbers::pi / 3);
  const double c = std::cos(std::numbers::pi / 3);
  expect_near(minus(tied[3], tied[2]), {10 * s, 0, -10 * c});
}

TEST(Well, MarkersZonesAndCurvesAreReadPast) {
  Warnings warnings;
  auto path = path_of(
      well("WREF 0 0 0\nPATH 10 -10 0 0\nMRKR top 0 5\nNORM 0 0 1\nMRKR base 0 9\n"
           "ZONE z1 5 9 1\nWELL_CURVE\nPROPERTY GR\nBINARY_DATA_FILE missing@@\nEND_CURVE\n"));
  EXPECT_EQ(path.size(), 2u);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_EQ(warnings.seen[0],
            "Well W: read past MRKR 2, ZONE 1, WELL_CURVE 1 (only the path is converted)");
}

TEST(Well, BadInputEndsInAnError) {
  struct Case {
    std::string lines;
    std::string error;
  };

  const std::vector<Case> cases = {
      {"PATH 1 1 0 0\nWREF 0 0 0\n", "Well W: PATH line before WREF"},
      {"STATION 1 0 0\nWREF 0 0 0\n", "Well W: STATION line before WREF"},
      {"WREF 0 0 0\nPATH 1 1 0 0\nSTATION 2 0 0\n",
       "Well W: both PATH and STATION lines: a well path takes one form"},
      {"WREF 0 0 0\nDEVIATION_SURVEY \"Minimum Curvature\"\nPATH 1 1 0 0\n",
       "Well W: both PATH and STATION lines: a well path takes one form"},
      {"WREF 0 0 0\nPATH 1 1 0 0\nDEVIATION_SURVEY \"Minimum Curvature\"\n",
       "Well W: both PATH and STATION lines: a well path takes one form"},
      {"WREF 0 0 0\nDEVIATION_SURVEY Tangential\n",
       "Well W: DEVIATION_SURVEY method \"Tangential\" is not read (only \"Minimum Curvature\")"},
      {"WREF 0 0 x\n", "Well W: WREF value is no finite number: x"},
      {"WREF 0 0\n", "Well W: WREF needs 3 numbers (x y z), has 2"},
      {"WREF 0 0 0\nPATH 1 1e999 0 0\n", "Well W: PATH value is no finite number: 1e999"},
      {"WREF 0 0 0\nPATH 1 1 0\n",
       "Well W: PATH needs 4 numbers (measured depth, z, dx, dy), has 3"},
      {"WREF 0 0 0\nSTATION 1 nan 0\n", "Well W: STATION value is no finite number: nan"},
      {"WREF 0 0 0\nSTATION 1 180.5 0\n", "Well W: inclination 180.5 outside 0 to 180 degrees"},
      {"WREF 0 0 0\nSTATION 1 -1 0\n", "Well W: inclination -1 outside 0 to 180 degrees"},
      {"WREF 0 0 0\nPATH 10 1 0 0\nPATH 9 2 0 0\n",
       "Well W: measured depth decreases from 10 to 9"},
      {"WREF 0 0 0\nWREF 1 1 1\n", "Well W: more than one WREF line"},
      {"PROPERTY GR\n", "Well W: no WREF line"},
      // A U-turn in one step has no minimum-curvature arc.
      {"WREF 0 0 0\nSTATION 0 0 0\nSTATION 10 180 0\n",
       "Well W: the hole turns back on itself at measured depth 10"},
  };
  for (const Case& c : cases) {
    auto result = parse(well(c.lines));
    ASSERT_FALSE(result) << c.lines;
    EXPECT_EQ(result.error().display(), c.error) << c.lines;
  }
}

TEST(Well, ListedAndNamedLikeOtherObjects) {
  const std::string text = "GOCAD TSurf 1\nHEADER {\nname:S\n}\nEND\n" +
                           std::string("GOCAD WELL 1\nHEADER {\nname:W\n*line*color:1 0 0\n}\n") +
                           "WREF 0 0 0\nEND\n";
  auto all = read_object_headers(text, kAllKinds);
  ASSERT_TRUE(all) << all.error().display();
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[1].gocad_type, GocadType::Well);
  EXPECT_EQ((*all)[1].requested_kind, kWellKind);
  EXPECT_EQ((*all)[1].colour, (vantor::geometry::Color{1, 1, 0, 0}));
  EXPECT_EQ(read_object_headers(text, kTSurfKind)->size(), 1u);
}

// A real well: CRLF lines, ZPOSITIVE Depth, two HEADER blocks, 55 PATH stations from md 0.
TEST(Well, CorpusPathWell) {
  const std::filesystem::path dir =
      std::filesystem::path(VANTOR_SHARED_DIR) / "corpus" / "opengeode";
  if (!std::filesystem::is_regular_file(dir / "test.wl")) GTEST_SKIP() << "no shared corpus";
  auto headers = read_object_headers(dir, "test.wl", kAllKinds);
  ASSERT_TRUE(headers) << headers.error().display();
  ASSERT_EQ(headers->size(), 1u);
  EXPECT_EQ(headers->front().name, "test");
  auto geometry = parse_gocad(dir, "test.wl", GocadParseOptions{});
  ASSERT_TRUE(geometry) << geometry.error().display();
  const MultiLine* line = geometry->parts.at(0).get_if<MultiLine>();
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->vertices.size(), 55u);
  EXPECT_EQ(line->segments.size(), 54u);
  EXPECT_EQ(line->vertices.front(), (Point{1005111, 2451215.75, 167.89999389648438}));
  EXPECT_EQ(line->vertices[1], (Point{1005111 - 0.0625, 2451215.75, 114.60023498535156}));
}

}  // namespace
