#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "geometry/property/property_column.hpp"
#include "geometry/property/property_value.hpp"

namespace vantor::geometry {

// A typed property column: the type is the index of the held column (PropertyType order).
class PropertyValues {
 public:
  using Column = std::variant<Int64Column, Float32Column, Float64Column, BoolColumn, StringColumn,
                              VecInt64Column, VecFloat32Column, VecFloat64Column, VecBoolColumn,
                              TimestampColumn>;

  // An empty column of the given type.
  explicit PropertyValues(PropertyType type = PropertyType::Float64);

  // Wraps a filled column.
  explicit PropertyValues(Column column) : column_(std::move(column)) {}

  PropertyType type() const { return static_cast<PropertyType>(column_.index()); }

  std::size_t size() const;

  bool empty() const { return size() == 0; }

  void reserve(std::size_t count);

  // Entry `index` as a value of this column's type (copied); out of range stops the process.
  PropertyValue get(std::size_t index) const;

  // Appends `value`; false (and nothing appended) when its type differs from the column's.
  bool push(const PropertyValue& value);

  bool push(PropertyValue&& value);

  // Appends a missing entry.
  void push_missing();

  // Moves (or copies) all entries of `other`, which must have the same type (else the process
  // stops: a programming error), to the end of this column.
  void append(PropertyValues&& other);

  void append(const PropertyValues& other);

  // A new column with the entries whose flag in `keep` is set, in order; `keep` must have this
  // column's length (checked by the caller).
  PropertyValues filtered(const std::vector<bool>& keep) const;

  // Direct access to the column, e.g. std::get_if<Float32Column>(&values.column()).
  Column& column() { return column_; }

  const Column& column() const { return column_; }

  friend bool operator==(const PropertyValues&, const PropertyValues&) = default;

 private:
  Column column_;
};

}  // namespace vantor::geometry
