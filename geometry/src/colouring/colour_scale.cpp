#include "geometry/colouring/colour_scale.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace vantor::geometry {

namespace {

constexpr std::array<float, 2> kNoDataSt = {0.5f, 0.75f};
constexpr float kValueV = 0.25f;
constexpr std::uint32_t kHeight = 8;
constexpr std::uint32_t kTexelsPerCategory = 4;
constexpr Rgb8 kNoDataGrey = {128, 128, 128};

// The first 64 colours of colorcet's glasbey_category10 (Kovesi, after Glasbey et al., "Colour
// displays for categorical images", 2007; CC-BY 4.0): the ten familiar category10 colours, then
// colours chosen one by one to be as far as possible from all before them in a perceptual
// space, so that neighbouring units of a model stay apart.
constexpr std::array<Rgb8, 64> kPalette = {{
    {31, 119, 180},  {255, 127, 14},  {44, 160, 44},   {214, 39, 40},   {148, 103, 189},
    {140, 86, 75},   {227, 119, 194}, {127, 127, 127}, {188, 189, 34},  {23, 190, 207},
    {58, 1, 131},    {0, 67, 1},      {15, 255, 169},  {94, 0, 64},     {188, 188, 255},
    {216, 175, 162}, {184, 0, 128},   {0, 78, 83},     {107, 101, 0},   {125, 2, 0},
    {97, 38, 255},   {255, 255, 154}, {87, 73, 100},   {140, 184, 148}, {148, 252, 255},
    {2, 130, 104},   {145, 255, 0},   {131, 0, 160},   {173, 137, 68},  {91, 52, 0},
    {255, 192, 243}, {255, 111, 118}, {121, 140, 255}, {221, 0, 255},   {81, 86, 70},
    {0, 69, 138},    {255, 191, 96},  {255, 1, 141},   {190, 201, 207}, {175, 152, 181},
    {183, 87, 0},    {2, 112, 0},     {205, 136, 255}, {29, 214, 70},   {192, 236, 196},
    {122, 152, 181}, {165, 96, 137},  {111, 137, 87},  {189, 125, 118}, {139, 41, 69},
    {0, 173, 255},   {143, 212, 255}, {75, 109, 119},  {0, 212, 177},   {147, 0, 243},
    {139, 149, 0},   {93, 92, 159},   {254, 223, 187}, {0, 147, 159},   {255, 220, 0},
    {0, 171, 121},   {82, 0, 104},    {0, 0, 146},     {11, 93, 62},
}};

// The position of `value` along a continuous scale, 0..1.
double fraction(const ColourScale& scale, double value) {
  if (scale.high == scale.low) return 0.5;
  return std::clamp((value - scale.low) / (scale.high - scale.low), 0.0, 1.0);
}

// The index of the category equal to `value`; nothing when it is not listed.
std::optional<std::size_t> category_of(const ColourScale& scale, double value) {
  const auto at = std::lower_bound(scale.categories.begin(), scale.categories.end(), value);
  if (at == scale.categories.end() || *at != value) return std::nullopt;
  return static_cast<std::size_t>(at - scale.categories.begin());
}

float category_u(std::size_t index, std::size_t count) {
  return static_cast<float>(static_cast<double>(kTexelsPerCategory * index + 2) /
                            static_cast<double>(kTexelsPerCategory * count));
}

}  // namespace

std::uint16_t ColourScale::key(double value) const {
  if (std::isnan(value)) return kNoData;
  if (kind == Kind::Categorical) {
    const auto index = category_of(*this, value);
    return index ? static_cast<std::uint16_t>(*index) : kNoData;
  }
  return static_cast<std::uint16_t>(std::lround(255.0 * fraction(*this, value)));
}

std::array<float, 2> ColourScale::st(double value) const {
  if (std::isnan(value)) return kNoDataSt;
  if (kind == Kind::Categorical) {
    const auto index = category_of(*this, value);
    if (!index) return kNoDataSt;
    return {category_u(*index, categories.size()), kValueV};
  }
  // To a ten-thousandth of the width (a fortieth of a texel, which no filter shows): the
  // written text stays short, "0.0874" rather than "0.087350376", on both targets.
  const double u = (0.5 + 255.0 * fraction(*this, value)) / 256.0;
  return {static_cast<float>(std::round(u * 10000.0) / 10000.0), kValueV};
}

std::array<float, 2> ColourScale::st_of_key(std::uint16_t key) const {
  if (kind == Kind::Categorical) {
    if (key >= categories.size()) return kNoDataSt;
    return {category_u(key, categories.size()), kValueV};
  }
  if (key >= table.size()) return kNoDataSt;
  return {static_cast<float>((key + 0.5) / 256.0), kValueV};
}

RampImage ColourScale::image() const {
  std::vector<Rgb8> ramp;
  if (kind == Kind::Categorical) {
    for (std::size_t i = 0; i < categories.size(); ++i) {
      const Rgb8 colour = i < category_colours.size() ? category_colours[i] : kNoDataGrey;
      ramp.insert(ramp.end(), kTexelsPerCategory, colour);
    }
  } else {
    ramp.assign(table.begin(), table.end());
  }
  RampImage image;
  image.width = static_cast<std::uint32_t>(ramp.size());
  image.height = kHeight;
  image.rgb.reserve(std::size_t{3} * image.width * image.height);
  for (std::uint32_t row = 0; row < kHeight; ++row) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const Rgb8 texel = row < kHeight / 2 ? kNoDataGrey : ramp[x];
      image.rgb.insert(image.rgb.end(), {texel.r, texel.g, texel.b});
    }
  }
  return image;
}

ColourScale categorical_scale(std::vector<double> categories) {
  ColourScale scale;
  scale.kind = ColourScale::Kind::Categorical;
  scale.category_colours.reserve(categories.size());
  for (std::size_t i = 0; i < categories.size(); ++i) {
    scale.category_colours.push_back(kPalette[i % kPalette.size()]);
  }
  scale.categories = std::move(categories);
  return scale;
}

}  // namespace vantor::geometry
