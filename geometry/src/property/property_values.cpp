/*
 * Holds a column of optional values of one type in a variant and passes each operation to the
 * active alternative with std::visit. The constructor chooses the alternative from the number of
 * the type, and no operation here switches it later. A single value of the wrong type is refused
 * with false, while joining two columns of different types is a programming error.
 */
#include "geometry/property/property_values.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "helper/unreachable.hpp"

namespace vantor::geometry {

namespace {

template <std::size_t... I>
PropertyValues::Column empty_column(std::size_t index, std::index_sequence<I...>) {
  PropertyValues::Column column;
  (void)((index == I ? (column.emplace<I>(), true) : false) || ...);
  return column;
}

constexpr const char* kWrongColumn = "We know that type";

}  // namespace

PropertyValues::PropertyValues(PropertyType type)
    : column_(empty_column(static_cast<std::size_t>(type),
                           std::make_index_sequence<std::variant_size_v<Column>>{})) {}

std::size_t PropertyValues::size() const {
  return std::visit([](const auto& c) { return c.size(); }, column_);
}

void PropertyValues::reserve(std::size_t count) {
  std::visit([count](auto& c) { c.reserve(count); }, column_);
}

// Naming the alternative makes the result's index equal the column's, so a fetched value can be
// pushed back into the same column.
PropertyValue PropertyValues::get(std::size_t index) const {
  return std::visit(
      [&](const auto& c) -> PropertyValue {
        using C = std::decay_t<decltype(c)>;
        return PropertyValue(std::in_place_type<std::optional<typename C::Value>>, c.get(index));
      },
      column_);
}

// The copy is made before the type check, so a refused value is copied too.
bool PropertyValues::push(const PropertyValue& value) { return push(PropertyValue(value)); }

bool PropertyValues::push(PropertyValue&& value) {
  // Equal indices mean equal types only while both variants list their alternatives in the same
  // order; the unchecked dereference of get_if below depends on it.
  if (value.index() != column_.index()) return false;
  std::visit(
      [&](auto& c) {
        using C = std::decay_t<decltype(c)>;
        using Opt = std::optional<typename C::Value>;
        c.push(std::move(*std::get_if<Opt>(&value)));
      },
      column_);
  return true;
}

void PropertyValues::push_missing() {
  std::visit([](auto& c) { c.push(std::nullopt); }, column_);
}

void PropertyValues::append(PropertyValues&& other) {
  if (other.column_.index() != column_.index()) vantor::helper::unreachable(kWrongColumn);
  std::visit(
      [&](auto& c) {
        using C = std::decay_t<decltype(c)>;
        c.append(std::move(*std::get_if<C>(&other.column_)));
      },
      column_);
}

void PropertyValues::append(const PropertyValues& other) {
  if (other.column_.index() != column_.index()) vantor::helper::unreachable(kWrongColumn);
  std::visit(
      [&](auto& c) {
        using C = std::decay_t<decltype(c)>;
        c.append(*std::get_if<C>(&other.column_));
      },
      column_);
}

// Entries beyond the shorter of the two lengths are dropped: four values with keep {true, false,
// true} give values 0 and 2. The first loop only counts, so that out reserves once.
PropertyValues PropertyValues::filtered(const std::vector<bool>& keep) const {
  return std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        C out;
        const std::size_t n = std::min(c.size(), keep.size());
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i) kept += keep[i] ? 1 : 0;
        out.reserve(kept);
        for (std::size_t i = 0; i < n; ++i) {
          if (keep[i]) out.push(c.get(i));
        }
        return PropertyValues(Column(std::move(out)));
      },
      column_);
}

}  // namespace vantor::geometry
