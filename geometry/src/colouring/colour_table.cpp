#include "geometry/colouring/colour_table.hpp"

#include <cstddef>

#include "colouring/published_tables.hpp"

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

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `name` equals the lower-case `known` when ASCII letter case is ignored.
bool matches(std::string_view name, std::string_view known) {
  if (name.size() != known.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (lower_ascii(name[i]) != known[i]) return false;
  }
  return true;
}

}  // namespace

const ColourTable* named_colour_table(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (matches(name, kNames[i])) return kTables[i];
  }
  return nullptr;
}

std::span<const std::string_view> colour_table_names() { return kNames; }

}  // namespace vantor::geometry
