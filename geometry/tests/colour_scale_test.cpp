/*
 * Checks how a scale turns a value into a small integer key, into texture coordinates and into the
 * image those coordinates point at. The three must agree: the coordinates of a key have to land in
 * the texels painted with its colour. Values without a colour share one sentinel key and one fixed
 * position in the grey half. Continuous and categorical scales are both covered.
 */
#include "geometry/colouring/colour_scale.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace vantor::geometry;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
using St = std::array<float, 2>;
// Colours use v = 0.25 and no data uses 0.75. With v measured up from the last image row, these
// fall in the colour rows 4 to 7 and the grey rows 0 to 3.
constexpr St kNoDataSt = {0.5f, 0.75f};

ColourScale continuous(double low, double high) {
  ColourScale scale;
  scale.table = *named_colour_table("viridis");
  scale.low = low;
  scale.high = high;
  scale.map_name = "viridis";
  return scale;
}

// Pixels are three bytes each, row after row without padding: x = 1, y = 2 at width 256 starts at
// byte 3 * 513 = 1539.
Rgb8 texel(const RampImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = 3 * (std::size_t{y} * image.width + x);
  return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

// Values outside the range, infinities included, are held at its ends; only NaN counts as no data.
// For 11, t is 0.1, so the key is 25.5 rounded up to 26 and u is 26 / 256 = 0.1016.
TEST(ColourScale, ContinuousKeysAndSt) {
  const ColourScale scale = continuous(10, 20);

  struct Case {
    double value;
    std::uint16_t key;
    float u;
  };

  // u is (0.5 + 255 t) / 256 to four decimals: 0.5 / 256 = 0.00195... is 0.002.
  const Case cases[] = {
      {10, 0, 0.002f},      {20, 255, 0.998f},   {15, 128, 0.5f},    {5, 0, 0.002f},
      {1e300, 255, 0.998f}, {kInf, 255, 0.998f}, {-kInf, 0, 0.002f}, {11, 26, 0.1016f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(scale.key(c.value), c.key);
    EXPECT_FLOAT_EQ(scale.st(c.value)[0], c.u);
    EXPECT_EQ(scale.st(c.value)[1], 0.25f);
  }
  EXPECT_EQ(scale.key(kNaN), ColourScale::kNoData);
  EXPECT_EQ(scale.st(kNaN), kNoDataSt);
}

// With low equal to high, t would be a division by zero, so each value gets the middle key, even 3
// and 5, which lie outside the range.
TEST(ColourScale, ConstantRangeSitsInTheMiddle) {
  const ColourScale scale = continuous(4, 4);
  for (double value : {3.0, 4.0, 5.0}) {
    EXPECT_EQ(scale.key(value), 128);
    EXPECT_EQ(scale.st(value), (St{128.0f / 256, 0.25f}));
  }
}

// Unlike st, these coordinates are not rounded to four decimals. The value 0.3 gives 76.5, hence
// key 77; 256 is one past the last texel and counts as no data.
TEST(ColourScale, StOfKeyIsTheTexelCentre) {
  const ColourScale scale = continuous(0, 1);
  EXPECT_EQ(scale.st_of_key(0), (St{0.5f / 256, 0.25f}));
  EXPECT_EQ(scale.st_of_key(255), (St{255.5f / 256, 0.25f}));
  EXPECT_EQ(scale.st_of_key(scale.key(0.3)), (St{(77 + 0.5f) / 256, 0.25f}));
  EXPECT_EQ(scale.st_of_key(256), kNoDataSt);
  EXPECT_EQ(scale.st_of_key(ColourScale::kNoData), kNoDataSt);
}

TEST(ColourScale, ContinuousImageIsGreyOverRamp) {
  const ColourScale scale = continuous(0, 1);
  const RampImage image = scale.image();
  ASSERT_EQ(image.width, 256u);
  ASSERT_EQ(image.height, 8u);
  ASSERT_EQ(image.rgb.size(), 256u * 8 * 3);
  for (std::uint32_t y = 0; y < 8; ++y) {
    // Steps of 51 reach both ends of the row, since 5 * 51 = 255.
    for (std::uint32_t x = 0; x < 256; x += 51) {
      EXPECT_EQ(texel(image, x, y), (y < 4 ? Rgb8{128, 128, 128} : scale.table[x]))
          << x << "," << y;
    }
  }
}

// Each category is 4 texels wide, so three make 12, and category i has its centre at (4i + 2) /
// 12: the value 2 is category 1, at 6 / 12. A value between two categories is not moved to the
// nearest one.
TEST(ColourScale, CategoriesKeysStAndImage) {
  const ColourScale scale = categorical_scale({-1, 2, 5});
  EXPECT_EQ(scale.kind, ColourScale::Kind::Categorical);
  ASSERT_EQ(scale.category_colours.size(), 3u);

  EXPECT_EQ(scale.key(-1), 0);
  EXPECT_EQ(scale.key(5), 2);
  EXPECT_EQ(scale.key(3), ColourScale::kNoData);  // not listed
  EXPECT_EQ(scale.key(kNaN), ColourScale::kNoData);
  EXPECT_EQ(scale.st(2), (St{6.0f / 12, 0.25f}));
  EXPECT_EQ(scale.st(5), (St{10.0f / 12, 0.25f}));
  EXPECT_EQ(scale.st(3), kNoDataSt);
  EXPECT_EQ(scale.st_of_key(0), (St{2.0f / 12, 0.25f}));
  EXPECT_EQ(scale.st_of_key(3), kNoDataSt);

  const RampImage image = scale.image();
  ASSERT_EQ(image.width, 12u);
  ASSERT_EQ(image.height, 8u);
  for (std::uint32_t x = 0; x < 12; ++x) {
    EXPECT_EQ(texel(image, x, 0), (Rgb8{128, 128, 128}));
    EXPECT_EQ(texel(image, x, 3), (Rgb8{128, 128, 128}));
    EXPECT_EQ(texel(image, x, 4), scale.category_colours[x / 4]);
    EXPECT_EQ(texel(image, x, 7), scale.category_colours[x / 4]);
  }
}

// The set drops repeats, so a size of 64 proves that no two categories share a colour.
TEST(ColourScale, PaletteHasSixtyFourDistinctColours) {
  std::vector<double> categories;
  for (int i = 0; i < 64; ++i) categories.push_back(i);
  const ColourScale scale = categorical_scale(categories);
  std::set<std::tuple<int, int, int>> seen;
  for (const Rgb8& c : scale.category_colours) {
    seen.emplace(c.r, c.g, c.b);
    EXPECT_NE(c, (Rgb8{128, 128, 128}));  // never the no-data grey
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
