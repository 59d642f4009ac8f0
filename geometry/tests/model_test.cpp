/*
 * Pins the exact texts, equality rules and computed values of the small geometry types: errors,
 * colours, property names, metadata, extents, timestamps and the Geometry wrapper. The tests build
 * their inputs in place and share no state, so their order does not matter. Display texts are
 * compared in full, so a changed space or quote in a message fails here. Where a result may be
 * absent, an ASSERT guards the lines that read it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

#include "geometry/color.hpp"
#include "geometry/date_time.hpp"
#include "geometry/extent.hpp"
#include "geometry/geometry.hpp"
#include "geometry/geometry_error.hpp"
#include "geometry/metadata.hpp"

namespace {

using namespace vantor::geometry;

TEST(GeometryError, DisplayTexts) {
  EXPECT_EQ(GeometryError::NoPartsForCollection("Top", 7).display(),
            "At least one tile is required to create the collection from parts for geometry "
            "\"Top (7)\".");
  EXPECT_EQ(GeometryError::NoPartsForCollection("", -3).display(),
            "At least one tile is required to create the collection from parts for geometry "
            "\" (-3)\".");
  EXPECT_EQ(GeometryError::NamedPropertyNotFound("depth").display(),
            "Property by the name of \"depth\" not found.");
  EXPECT_EQ(GeometryError::InvalidElevationGrid("x").display(),
            "Voxet is not a valid elevation grid (x)");
  EXPECT_EQ(GeometryError::InvalidGeologicalProfile(4, "bad").display(),
            "Invalid geological profile line 4: bad");
  // Empty braces are enough as an argument, since the expected text shows nothing of what the
  // error carries.
  EXPECT_EQ(GeometryError::InvalidGridOrientation({}).display(),
            "Parallel vectors are not valid to describe a Grid.");
  EXPECT_EQ(GeometryError::InvalidSGrid("m").display(), "Invalid SGrid: m");

  // The error converts implicitly to the general report, which must still know the kind and give
  // the same text.
  vantor::helper::ErrorReport report = GeometryError::EmptyCollection();
  EXPECT_TRUE(report.is(GeometryError::Kind::EmptyCollection));
  EXPECT_EQ(report.display(), "The collection is empty.");
}

TEST(GeometryError, DegeneratedTriangleUsesDiagnosticForms) {
  // The coordinates cover the number forms: whole values keep a ".0", negative zero keeps its
  // sign, and 1e16 and 1e-5 turn to exponent form while 0.0001 is still written out.
  const auto error = GeometryError::DegeneratedTriangle(
      Triangle{{0, 1, 12}}, {Point{1.0, 2.5, -0.0}, Point{1e16, 1e-5, 0.0001}, Point{}});
  EXPECT_EQ(error.display(),
            "Encountered a degenerated triangle: Triangle { vertices: [0, 1, 12] }\n\t "
            "[Point { x: 1.0, y: 2.5, z: -0.0 }, Point { x: 1e16, y: 1e-5, z: 0.0001 }, "
            "Point { x: 0.0, y: 0.0, z: 0.0 }]");
}

TEST(Color, FromHex) {
  struct Case {
    const char* text;
    Color expected;
  };

  // Color takes alpha first, then red, green and blue. The code has no digits for alpha, so it is
  // 1. Each digit pair is divided by 255: 80 is 128, which gives 128/255. The comparison is exact,
  // so the conversion must divide in float as well.
  const Case good[] = {
      {"#FFFFFF", Color{1, 1, 1, 1}},
      {"#ffffff", Color{1, 1, 1, 1}},
      {"#000000", Color{1, 0, 0, 0}},
      {"#FF8000", Color{1, 1, 128.0f / 255.0f, 0}},
  };
  for (const auto& c : good) {
    auto color = Color::from_hex(c.text);
    ASSERT_TRUE(color) << c.text;
    EXPECT_EQ(*color, c.expected) << c.text;
  }
  // The signed rows matter because common number parsers accept a sign. The last row has seven
  // bytes like a good code, but two of them form one non-ASCII character. Its literal is split
  // because the hex escape would otherwise swallow the zeros that follow.
  const char* bad[] = {"FFFFFF",
                       "#FFF",
                       "#FFFFFF00",
                       "#GG0000",
                       "",
                       "#+F0000",
                       "#-10000",
                       ("#\xC3\xA9"
                        "0000")};
  for (const char* text : bad) {
    auto color = Color::from_hex(text);
    ASSERT_FALSE(color) << text;
    EXPECT_TRUE(color.error().is(GeometryError::Kind::InvalidHex));
    EXPECT_EQ(color.error().display(), std::string("Invalid hex code: ") + text);
  }
}

TEST(Color, DebugForm) {
  EXPECT_EQ(debug_string(Color{1, 0.5f, 0, 1}), "Color { a: 1.0, r: 0.5, g: 0.0, b: 1.0 }");
}

TEST(PropertyName, TextsAndEquality) {
  using K = SeismicKey::Kind;
  const PropertyName ext7 = PropertyName::seismic({K::ExtendedHeader, 7});
  EXPECT_EQ(ext7.text(), "m_extended_header_7");
  EXPECT_EQ(PropertyName::color().text(), "Color");
  EXPECT_EQ(PropertyName(PropertyName::Kind::CapturedVersion).text(), "m_captured_version");
  EXPECT_EQ(PropertyName::seismic({K::SegySettings, 0}).text(), "m_segy_settings");
  EXPECT_EQ(PropertyName::free("any text").text(), "any text");

  EXPECT_EQ(ext7, PropertyName::seismic({K::ExtendedHeader, 7}));
  EXPECT_NE(ext7, PropertyName::seismic({K::ExtendedHeader, 8}));
  // Equality looks at the kind as well as the text: a free name spelled like a built-in one is
  // still a different name.
  EXPECT_NE(ext7, PropertyName::free("m_extended_header_7"));
  EXPECT_NE(PropertyName::free("Color"), PropertyName::color());
  EXPECT_EQ(PropertyName::free("Color"), PropertyName::free("Color"));
  EXPECT_NE(PropertyName::free("a"), PropertyName::free("a "));
  // The number only matters for the extended header.
  EXPECT_EQ(PropertyName::seismic({K::TextHeader, 1}), PropertyName::seismic({K::TextHeader, 2}));
}

TEST(Metadata, LookupReturnsFirstMatch) {
  const Metadata metadata = {
      {PropertyName::free("Color"), MetadataValue{true}},
      {PropertyName::color(), MetadataValue{Color{1, 1, 0, 0}}},
      {PropertyName::color(), MetadataValue{Color{1, 0, 1, 0}}},
  };
  // The free name "Color" comes first but is of another kind, so it is passed over. Of the two
  // real colour entries the earlier one, red, is returned.
  const MetadataValue* value = metadata_value(metadata, PropertyName::color());
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::get<Color>(*value), (Color{1, 1, 0, 0}));
  EXPECT_EQ(metadata_value(metadata, PropertyName::coc()), nullptr);
  EXPECT_EQ(metadata_value({}, PropertyName::color()), nullptr);
}

TEST(Extent, Points) {
  EXPECT_FALSE(extent(std::vector<Point>{}));
  const std::vector<Point> one = {{1, 2, 3}};
  EXPECT_EQ(extent(one), (Extent{{1, 2, 3}, {1, 2, 3}}));
  // Each axis is taken by itself, so a corner need not be an input point: the minimum has its x
  // from the second point, its y from the third and its z from the first.
  const std::vector<Point> many = {{1, 5, -1}, {-2, 6, 0}, {0, 4, 7}};
  EXPECT_EQ(extent(many), (Extent{{-2, 4, -1}, {1, 6, 7}}));
}

TEST(Extent, OrientedBox) {
  // Without points the box is a default one, whereas extent() above returns no value.
  EXPECT_EQ(OrientedBox::around(std::vector<Point>{}), OrientedBox{});
  const Extent e{{0.1, -5, 2}, {0.7, 3, 2}};
  const Extent round_trip = OrientedBox::from_extent(e).extent();
  EXPECT_EQ(round_trip.min, e.min);
  // The box yields its upper corner as lower corner plus edge length, and rounding may make that
  // differ from e.max in the last bit. The expected value therefore repeats the same sum.
  EXPECT_EQ(round_trip.max, (Point{0.1 + (0.7 - 0.1), -5 + 8.0, 2}));

  // A sheared box: the extent covers all eight corners.
  const OrientedBox box{{0, 0, 0}, {Vec3u{1, 1, 0}, Vec3u{-1, 1, 0}, Vec3u{0, 0, 2}}};
  // Along x the second edge alone reaches -1 and the first alone 1; along y both together reach 2.
  EXPECT_EQ(box.extent(), (Extent{{-1, 0, 0}, {1, 2, 2}}));
}

TEST(DateTime, FromMilliseconds) {
  using namespace std::chrono;

  struct Case {
    std::int64_t ms;
    year_month_day date;
    nanoseconds time;
  };

  // Days round down, also before 1970: -1 ms is the last millisecond of 31 December 1969, not a
  // negative time of day, and exactly minus one day is midnight with nothing left over.
  const Case cases[] = {
      {0, 1970y / 1 / 1, 0ns},
      {-1, 1969y / 12 / 31, hours{23} + minutes{59} + seconds{59} + milliseconds{999}},
      {86'400'000, 1970y / 1 / 2, 0ns},
      {-86'400'000, 1969y / 12 / 31, 0ns},
      {1'234'567'890'123, 2009y / 2 / 13, hours{23} + minutes{31} + seconds{30} + 123ms},
  };
  for (const auto& c : cases) {
    const DateTime dt = to_date_time(TimestampValue{milliseconds{c.ms}});
    EXPECT_EQ(dt.date, c.date) << c.ms;
    EXPECT_EQ(dt.time_of_day, c.time) << c.ms;
    EXPECT_EQ(to_timestamp(dt).time_since_epoch().count(), c.ms);
  }
}

TEST(DateTimeDeathTest, OutOfCalendarRange) {
  // This many milliseconds is some 292 million years, far past what std::chrono::year can hold.
  // The conversion ends the process instead of returning an error, so callers must stay within the
  // calendar.
  EXPECT_DEATH(to_date_time(TimestampValue{
                   std::chrono::milliseconds{std::numeric_limits<std::int64_t>::max()}}),
               "internal error: entered unreachable code: We created that value from a chrono "
               "time");
}

TEST(Geometry, KindsAndHeaders) {
  Tin tin;
  tin.header.name = "Top";
  tin.vertices = {{0, 0, 0}};
  Geometry g = tin;
  EXPECT_EQ(g.kind(), GeometryKind::Tin);
  EXPECT_EQ(g.name(), "Top");
  ASSERT_NE(g.vertices(), nullptr);
  EXPECT_EQ(g.vertices()->size(), 1u);

  Voxet voxet;
  voxet.grid.header.name = "Grid";
  Geometry v = std::move(voxet);
  // The numbers behind the kinds are fixed here, so reordering the enumerators or inserting one
  // ahead of these fails the test.
  EXPECT_EQ(static_cast<int>(v.kind()), 4);
  // A voxet has no header of its own in this test: the name comes from the grid inside it.
  EXPECT_EQ(v.name(), "Grid");
  EXPECT_EQ(v.vertices(), nullptr);

  EXPECT_EQ(static_cast<int>(Geometry(Collection{}).kind()), 10);
  EXPECT_EQ(static_cast<int>(Geometry(SGrid{}).kind()), 5);
  EXPECT_EQ(kind_name(GeometryKind::ElevationGrid), "ElevationGrid");
}

}  // namespace
