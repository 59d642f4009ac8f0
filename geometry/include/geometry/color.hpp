#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "helper/result.hpp"

namespace vantor::geometry {

// A display colour, alpha first; components normally in 0..1. Opaque white is (1, 1, 1, 1).
struct Color {
  float a = 1.0f;
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;

  // Reads "#RRGGBB" (either letter case) as an opaque colour. Fails with
  // GeometryError::InvalidHex carrying the whole input for anything else.
  static vantor::helper::Result<Color> from_hex(std::string_view text);

  // Reads "#RRGGBB" (either letter case) at the start of `text` as an opaque colour and ignores
  // what follows; nothing when the text does not start so.
  static std::optional<Color> from_hex_prefix(std::string_view text);

  friend bool operator==(const Color&, const Color&) = default;
};

// "Color { a: 1.0, r: 0.5, g: 0.0, b: 1.0 }": components in the diagnostic number form.
std::string debug_string(const Color& color);

}  // namespace vantor::geometry
