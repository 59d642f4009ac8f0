#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/colouring/colour_table.hpp"

namespace vantor::geometry {

// An 8-bit RGB image, rows top first, 3 bytes per texel.
struct RampImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

// The mapping from a property value to a colour and to the texture coordinate (st) of that
// colour in the scale's ramp image.
//
// Image layout (the writers, the preview and the tests rely on it): 8 rows; the top 4 rows are
// neutral grey (128, 128, 128) for no data, the bottom 4 the ramp. Continuous: 256 texels wide,
// texel i = table[i]. Categorical: 4 texels per category. The st origin is the bottom-left, so
// values sit at v = 0.25 and no data at (0.5, 0.75), in the middle of their texels: a mip level
// or a filtered lookup never blends the two bands or two categories.
struct ColourScale {
  enum class Kind : unsigned char { Continuous, Categorical };

  Kind kind = Kind::Continuous;
  ColourTable table{};                 // Continuous
  double low = 0, high = 1;            // Continuous; low == high allowed (a constant property)
  std::string map_name;                // "viridis", a file's map name, ...
  std::vector<double> categories;      // Categorical: sorted distinct values
  std::vector<Rgb8> category_colours;  // one per category

  static constexpr std::uint16_t kNoData = 0xFFFF;

  // Continuous: the texel round(255 t), t = clamp((value - low) / (high - low), 0, 1), 0.5 when
  // low == high; categorical: the index of the category equal to `value`. kNoData for NaN and,
  // categorical, for a value not listed.
  std::uint16_t key(double value) const;

  // The st of `value`: continuous u = (0.5 + 255 t) / 256 rounded to 4 decimals (not to a texel),
  // categorical u = (4 i + 2) / (4 N), v = 0.25; no data (as key) (0.5, 0.75).
  std::array<float, 2> st(double value) const;

  // The st of the centre of texel `key` (continuous ((key + 0.5) / 256, 0.25)) or of category
  // `key`; no data (0.5, 0.75) for kNoData or a key beyond the scale.
  std::array<float, 2> st_of_key(std::uint16_t key) const;

  // The ramp image of the layout above (width 0 for a categorical scale without categories).
  RampImage image() const;
};

// A categorical scale over `categories` (sorted, distinct): category i takes colour i of a
// palette of 64 clearly distinct colours, repeated beyond 64.
ColourScale categorical_scale(std::vector<double> categories);

}  // namespace vantor::geometry
