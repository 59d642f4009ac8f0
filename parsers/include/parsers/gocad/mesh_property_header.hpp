#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/property/property.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

// The property declarations of a mesh object (PROPERTIES, ESIZES, NO_DATA_VALUES,
// PROP_STORAGE_TYPES), collected from header lines.
struct MeshPropertyHeader {
  std::vector<std::string> names;
  std::vector<std::uint8_t> esizes;
  std::vector<double> no_data_values;
  std::vector<bool> integer_storage;

  // Takes one header record; fails with "non-utf8 property-name found", "non-utf8
  // property-esizes found", "value after ESIZE is no unsigned integer" or "Failed to parse
  // nodata value".
  vantor::helper::Result<void> add(const GocadRecord& record);

  // True once PROPERTIES, ESIZES and NO_DATA_VALUES have each given a value.
  bool complete() const { return !names.empty() && !esizes.empty() && !no_data_values.empty(); }

  // Checks the counts (a missing ESIZES line means 1 per property, a missing NO_DATA_VALUES
  // line no no-data value (NaN), a missing PROP_STORAGE_TYPES line no integer storage) and
  // returns one empty point-aligned column per property: Int64 for integer storage, Float64
  // otherwise. Fails with "PROPERTIES, ESIZES and NO_DATA_VALUES must have same data-count!".
  vantor::helper::Result<std::vector<vantor::geometry::Property>> finish();
};

}  // namespace vantor::parsers::gocad
