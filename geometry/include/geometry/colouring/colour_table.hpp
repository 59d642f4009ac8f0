#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantor::geometry {

// One 8-bit sRGB colour.
struct Rgb8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// A continuous colour map sampled at 256 evenly spaced points, low end first.
using ColourTable = std::array<Rgb8, 256>;

// The named map (ASCII letter case ignored): one of colour_table_names(); nullptr when unknown.
// The tables live for the whole program.
const ColourTable* named_colour_table(std::string_view name);

// The names named_colour_table knows, in the order help texts list them: viridis, cividis,
// magma, inferno, plasma, turbo, gray.
std::span<const std::string_view> colour_table_names();

}  // namespace vantor::geometry
