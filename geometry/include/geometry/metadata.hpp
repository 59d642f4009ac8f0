#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/color.hpp"
#include "geometry/date_time.hpp"
#include "geometry/property/property_name.hpp"

namespace vantor::geometry {

// A metadata value; the alternatives in their fixed order: empty, integer, floating point,
// text, yes/no, colour, date-time.
using MetadataValue =
    std::variant<std::monostate, std::int64_t, double, std::string, bool, Color, DateTime>;

// Object-level values in stored order; may hold a key more than once.
using Metadata = std::vector<std::pair<PropertyName, MetadataValue>>;

// True for the empty alternative.
inline bool is_empty(const MetadataValue& value) {
  return std::holds_alternative<std::monostate>(value);
}

// The value of the first entry whose key equals `key`, or nullptr when none does.
const MetadataValue* metadata_value(const Metadata& metadata, const PropertyName& key);

}  // namespace vantor::geometry
