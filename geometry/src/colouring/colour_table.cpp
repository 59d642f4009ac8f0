/*
 * Resolves a colour map's name to its table. Names and tables sit in two arrays matched by
 * position, and a linear search that ignores ASCII case picks the entry. The gray ramp is computed
 * here at compile time; the other tables are defined elsewhere.
 */
#include "geometry/colouring/colour_table.hpp"

#include <cstddef>

#include "colouring/published_tables.hpp"
#include "helper/ascii_case.hpp"

namespace vantor::geometry {

namespace {

constexpr ColourTable gray_table() {
  ColourTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    table[i] = Rgb8{level, level, level};
  }
  return table;
}

constexpr ColourTable kGray = gray_table();

// A new name needs its table at the same position in kTables, and both array sizes raised.
constexpr std::array<std::string_view, 7> kNames = {"viridis", "cividis", "magma", "inferno",
                                                    "plasma",  "turbo",   "gray"};

// Same order as kNames.
const std::array<const ColourTable*, 7> kTables = {&published::kViridis,
                                                   &published::kCividis,
                                                   &published::kMagma,
                                                   &published::kInferno,
                                                   &published::kPlasma,
                                                   &published::kTurbo,
                                                   &kGray};

}  // namespace

// The result points to a table with static lifetime, which the caller does not own; an unknown
// name gives null.
const ColourTable* named_colour_table(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (vantor::helper::equals_ignoring_ascii_case(name, kNames[i])) return kTables[i];
  }
  return nullptr;
}

std::span<const std::string_view> colour_table_names() { return kNames; }

}  // namespace vantor::geometry
