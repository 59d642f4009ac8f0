/*
 * Reads property columns as doubles, whichever of the three numeric types they hold. Two functions
 * visit the typed column and choose their branch at compile time through kNumberColumn, while
 * holds_numbers tests the runtime type tag.
 */
#include "geometry/property/property_numbers.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

namespace vantor::geometry {
namespace {

// Must name the same types as holds_numbers, or that check and numbers_of would disagree.
template <class Column>
constexpr bool kNumberColumn =
    std::is_same_v<Column, Int64Column> || std::is_same_v<Column, Float32Column> ||
    std::is_same_v<Column, Float64Column>;

}  // namespace

bool holds_numbers(const PropertyValues& values) {
  const PropertyType type = values.type();
  return type == PropertyType::Int64 || type == PropertyType::Float32 ||
         type == PropertyType::Float64;
}

std::optional<std::vector<double>> numbers_of(const PropertyValues& values) {
  return std::visit(
      [](const auto& column) -> std::optional<std::vector<double>> {
        if constexpr (kNumberColumn<std::decay_t<decltype(column)>>) {
          std::vector<double> out(column.size());
          const auto& dense = column.values();
          const std::vector<bool>& missing = column.missing();
          for (std::size_t i = 0; i < out.size(); ++i) {
            // NaN keeps each value at its own index; Int64 values beyond 2^53 may be rounded.
            out[i] = missing[i] ? std::numeric_limits<double>::quiet_NaN()
                                : static_cast<double>(dense[i]);
          }
          return out;
        } else {
          // No numeric column gives nullopt, whereas an empty numeric one gives an empty vector.
          return std::nullopt;
        }
      },
      values.column());
}

bool holds_finite_number(const PropertyValues& values) {
  return std::visit(
      [](const auto& column) {
        if constexpr (kNumberColumn<std::decay_t<decltype(column)>>) {
          const auto& dense = column.values();
          const std::vector<bool>& missing = column.missing();
          for (std::size_t i = 0; i < dense.size(); ++i) {
            // Missing entries are skipped whatever their dense slot holds: missing, NaN, 4.0
            // returns true at the third.
            if (!missing[i] && std::isfinite(static_cast<double>(dense[i]))) return true;
          }
        }
        return false;
      },
      values.column());
}

}  // namespace vantor::geometry
