/*
 * Spreads the rows of a text table over columns that cover the whole grid. The columns are created
 * first with every node missing, then for_each_table_row hands lines to take_row, which checks a
 * row completely before it writes any value. The row buffer is shared by all calls and overwritten
 * each time, and every error text about a row is built by fail so that it carries the file and
 * line.
 */
#include "grid/voxet_ascii_data.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "grid/text_table.hpp"
#include "helper/error_report.hpp"
#include "helper/floats.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

// A node index for messages: "12", "-3", "1.5".
std::string index_text(double x) {
  // The limit of 1e15 and the finiteness test keep the cast within the range of a 64-bit integer.
  // 12.0 becomes "12".
  if (std::isfinite(x) && x == std::trunc(x) && std::abs(x) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(x));
  }
  std::string text = std::to_string(x);
  // std::to_string writes six decimals, so "1.500000" is cut to "1.5". For a large whole number
  // the decimal point stops the cut before the integer's own zeros, and is then removed itself.
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

Result<std::vector<vantor::geometry::Property>> read_voxet_ascii_data(
    SideFile& file, const std::vector<GridPropertyHeader>& headers,
    std::span<const std::size_t> wanted, std::array<std::uint64_t, 3> nodes) {
  const auto node_count = static_cast<std::size_t>(nodes[0] * nodes[1] * nodes[2]);
  std::vector<vantor::geometry::Property> properties;
  std::vector<vantor::geometry::Float32Column*> columns;
  properties.reserve(wanted.size());
  for (const std::size_t q : wanted) {
    vantor::geometry::Property property;
    property.name = headers[q].name.value_or(std::string());
    property.alignment = vantor::geometry::PropertyAlignment::Points;
    property.values = vantor::geometry::PropertyValues(vantor::geometry::PropertyType::Float32);
    properties.push_back(std::move(property));
  }
  // Column pointers are taken only after the last property has been added, as a growing vector
  // could move its elements and leave them dangling.
  for (vantor::geometry::Property& property : properties) {
    auto* column = std::get_if<vantor::geometry::Float32Column>(&property.values.column());
    // Every node starts missing; its row, when there is one, fills it in.
    column->append_present(node_count);
    for (std::size_t i = 0; i < node_count; ++i) column->set(i, std::nullopt);
    columns.push_back(column);
  }

  // With two headers a row needs five numbers. Only a shortfall is refused in take_row.
  const std::size_t expected = 3 + headers.size();
  std::vector<double> row(expected);
  auto fail = [&](std::uint64_t line, const std::string& why) {
    return ErrorReport::message("ASCII data file " + file.label() + ": line " +
                                std::to_string(line) + ": " + why);
  };
  auto take_row = [&](std::uint64_t line, std::string_view text) -> Result<void> {
    const std::optional<std::size_t> k = scan_row_numbers(text, row);
    if (!k) return fail(line, "holds a value that is not a number");
    if (*k < expected) {
      return fail(line, "holds " + std::to_string(*k) + " values, " + std::to_string(expected) +
                            " expected (I J K and one per property)");
    }
    std::uint64_t at[3] = {};
    bool inside = true;
    for (std::size_t a = 0; a < 3; ++a) {
      const double x = row[a];
      // NaN is unequal to itself and fails here. An infinity equals its own truncation and passes,
      // but is caught by the range test below.
      if (x != std::trunc(x)) {
        return fail(line, "node index " + index_text(x) + " is not a whole number");
      }
      // The cast happens only while all indices so far are in range, since converting a negative
      // or oversized double to unsigned is undefined. The loop still goes on after a bad index, so
      // a later fraction is reported ahead of the outside-grid error.
      inside = inside && x >= 0 && x < static_cast<double>(nodes[a]);
      if (inside) at[a] = static_cast<std::uint64_t>(x);
    }
    if (!inside) {
      return fail(line, "node (" + index_text(row[0]) + ", " + index_text(row[1]) + ", " +
                            index_text(row[2]) + ") lies outside the grid of " +
                            std::to_string(nodes[0]) + " x " + std::to_string(nodes[1]) + " x " +
                            std::to_string(nodes[2]) + " nodes");
    }
    const auto node = static_cast<std::size_t>(at[0] + nodes[0] * (at[1] + nodes[1] * at[2]));
    for (std::size_t c = 0; c < wanted.size(); ++c) {
      const double v = row[3 + wanted[c]];
      const auto& no_data = headers[wanted[c]].no_data_value;
      // The comparison uses the double as read, before it is narrowed to float.
      const bool missing = no_data && vantor::helper::floats::approx_eq(v, *no_data);
      columns[c]->set(node, missing ? std::nullopt : std::optional<float>(static_cast<float>(v)));
    }
    return {};
  };
  VANTOR_TRY_VOID(for_each_table_row(
      file, take_row, [&](std::uint64_t line) { return fail(line + 1, "is longer than 1 MiB"); }));
  return properties;
}

}  // namespace vantor::parsers::gocad
