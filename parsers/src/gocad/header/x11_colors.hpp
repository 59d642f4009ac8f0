#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantor::parsers::gocad {

// One X11 colour name (normalised: lower case, no blanks or underscores) and its 0-255 values.
struct X11Color {
  std::string_view name;
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
};

// Sorted by name. Generated: scripts/gen-x11-colors.py rebuilds x11_colors.cpp from rgb.txt.
extern const X11Color kX11Colors[];
extern const std::size_t kX11ColorCount;

}  // namespace vantor::parsers::gocad
