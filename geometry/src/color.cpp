/*
 * Parses "#rrggbb" text into an opaque Color with float channels, and prints a Color for
 * debugging. The strict parser checks the length, then hands over to the prefix parser, which
 * reads three digit pairs and ignores what follows them.
 */
#include "geometry/color.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

#include "geometry/geometry_error.hpp"
#include "helper/numbers.hpp"

namespace vantor::geometry {

namespace {

// One two-digit hexadecimal byte; nothing when either character is not a hex digit.
std::optional<std::uint8_t> hex_byte(std::string_view pair) {
  std::uint8_t value = 0;
  auto [end, ec] = std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
  // from_chars stops quietly at the first character it cannot use: "1g" gives no error but leaves
  // `end` short.
  if (ec != std::errc() || end != pair.data() + pair.size()) return std::nullopt;
  return value;
}

}  // namespace

vantor::helper::Result<Color> Color::from_hex(std::string_view text) {
  if (text.size() != 7) return GeometryError::InvalidHex(text);
  if (auto color = from_hex_prefix(text)) return *color;
  return GeometryError::InvalidHex(text);
}

std::optional<Color> Color::from_hex_prefix(std::string_view text) {
  // The length test comes first and keeps text[0] and the substr calls in range.
  if (text.size() < 7 || text[0] != '#') return std::nullopt;
  auto r = hex_byte(text.substr(1, 2));
  auto g = hex_byte(text.substr(3, 2));
  auto b = hex_byte(text.substr(5, 2));
  if (!r || !g || !b) return std::nullopt;
  // Alpha comes first. "80" reads as 128 and becomes 128 / 255, about 0.502.
  return Color{1.0f, static_cast<float>(*r) / 255.0f, static_cast<float>(*g) / 255.0f,
               static_cast<float>(*b) / 255.0f};
}

std::string debug_string(const Color& color) {
  using vantor::helper::numbers::debug_f32;
  return "Color { a: " + debug_f32(color.a) + ", r: " + debug_f32(color.r) +
         ", g: " + debug_f32(color.g) + ", b: " + debug_f32(color.b) + " }";
}

}  // namespace vantor::geometry
