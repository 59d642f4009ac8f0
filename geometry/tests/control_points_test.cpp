/*
 * Checks the parser that builds a 256-entry colour table from text. The text is a run of numbers
 * in groups of four: an index from 0 to 255, then red, green and blue from 0 to 1. Entries between
 * two points are interpolated, and those outside hold the nearest point's colour. Bad text gives
 * an error that names the offending number or count.
 */
#include "geometry/colouring/control_points.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace vantor::geometry;

// Spaces and newlines separate alike, and a leading plus is accepted. Entry 110 is halfway from 20
// to 200, so red stays at 255 while green and blue fall to 127.5, which rounds to 128.
TEST(ControlPoints, InterpolatesBetweenAndHoldsOutside) {
  // Black at 10 to white at 20, then pure red at 200.
  const auto table = table_from_control_points("10 0 0 0  20 1 1 1\n+200 1 0 0");
  ASSERT_TRUE(table) << table.error().display();
  EXPECT_EQ((*table)[0], (Rgb8{0, 0, 0}));  // before the first point
  EXPECT_EQ((*table)[10], (Rgb8{0, 0, 0}));
  EXPECT_EQ((*table)[15], (Rgb8{128, 128, 128}));  // 127.5 rounds up
  EXPECT_EQ((*table)[20], (Rgb8{255, 255, 255}));
  EXPECT_EQ((*table)[110], (Rgb8{255, 128, 128}));
  EXPECT_EQ((*table)[200], (Rgb8{255, 0, 0}));
  EXPECT_EQ((*table)[255], (Rgb8{255, 0, 0}));  // after the last point
}

// The single point is held on both sides: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
TEST(ControlPoints, OnePointIsUniform) {
  const auto table = table_from_control_points("0 0.2 0.4 0.6");
  ASSERT_TRUE(table);
  for (const Rgb8& entry : *table) EXPECT_EQ(entry, (Rgb8{51, 102, 153}));
}

TEST(ControlPoints, BadInputsSayWhatIsWrong) {
  struct Case {
    std::string_view text;
    std::string_view says;
  };

  // Hexadecimal and nan are refused although the C library's strtod would read them. Indices must
  // rise strictly, so a repeated index is as wrong as a falling one.
  const Case cases[] = {
      {"0 0 0 zero", "\"zero\" is not a number"},
      {"0 0 0 0x1", "\"0x1\" is not a number"},
      {"0 0 0 nan", "\"nan\" is not a number"},
      {"", "0 numbers; expected groups of four"},
      {"   \n", "0 numbers; expected groups of four"},
      {"0 0 0 0 255 1 1", "7 numbers; expected groups of four"},
      {"-1 0 0 0", "index -1 is not a whole number in 0..255"},
      {"256 0 0 0", "index 256 is not a whole number in 0..255"},
      {"12.5 0 0 0", "index 12.5 is not a whole number in 0..255"},
      {"10 0 0 0 10 1 1 1", "index 10 does not follow 10"},
      {"20 0 0 0 10 1 1 1", "index 10 does not follow 20"},
      {"0 0 1.5 0", "component 1.5 of index 0 is outside 0..1"},
      {"0 0 0 0 9 0 0 -0.25", "component -0.25 of index 9 is outside 0..1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto table = table_from_control_points(c.text);
    ASSERT_FALSE(table);
    const std::string message(table.error().display());
    // Searches for the prefix and the detail separately, so other words in the message may change
    // without breaking the test.
    EXPECT_NE(message.find("colour control points: "), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

}  // namespace
