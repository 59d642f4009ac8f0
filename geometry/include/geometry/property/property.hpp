#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/property/property_values.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

// Whether a property's values belong to vertices (nodes) or to cells.
enum class PropertyAlignment : unsigned char { Points, Cells };

// A named column of values attached to a geometry.
struct Property {
  PropertyAlignment alignment = PropertyAlignment::Points;
  PropertyValues values;
  std::string name;

  // Appends `value` and returns its index; fails with "Property type mismatch" (property
  // unchanged) when the value's type differs from the column's.
  vantor::helper::Result<std::size_t> push_value(PropertyValue value);

  // Appends a missing entry.
  void push_missing() { values.push_missing(); }

  // A copy of entry `index`; an index out of range stops the process.
  PropertyValue value_at(std::size_t index) const { return values.get(index); }

  // Keeps exactly the entries whose `keep` flag is set. Fails with "Property length and filter
  // list mismatch" (property unchanged) when `keep` is not as long as the column.
  vantor::helper::Result<void> filter(const std::vector<bool>& keep);

  // Like filter, but builds a new property and leaves this one as it is.
  vantor::helper::Result<Property> filtered(const std::vector<bool>& keep) const;

  // Same name, alignment and type, no entries.
  Property empty_like() const;

  friend bool operator==(const Property&, const Property&) = default;
};

// The property lists of a collection's parts merged so far.
struct PropertyAccumulator {
  std::vector<Property> properties;
  bool first = true;
};

// Appends one part's property list to the accumulator, entry by entry (the first part's list
// is taken as it is). Fails with "Geometry parts should have the same number of properties",
// "Geometry parts should have the same properties" or GeometryError::PropertyTypeMismatch;
// entries appended before the failure stay appended.
vantor::helper::Result<void> merge_properties(PropertyAccumulator& accumulator,
                                              std::vector<Property>&& part);

// As above, copying the part's columns.
vantor::helper::Result<void> merge_properties(PropertyAccumulator& accumulator,
                                              const std::vector<Property>& part);

}  // namespace vantor::geometry
