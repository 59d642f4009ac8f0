#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geometry/date_time.hpp"

namespace vantor::geometry {

// The ten value types of a property column, in their fixed order.
enum class PropertyType : unsigned char {
  Int64,
  Float32,
  Float64,
  Bool,
  String,
  VecInt64,
  VecFloat32,
  VecFloat64,
  VecBool,
  Timestamp,
};

// The type's debug name as used in messages: "Int64" ... "Timestamp".
std::string_view debug_name(PropertyType type);

// One entry of any of the ten types (alternative index = PropertyType), each possibly missing.
// Build one with an exact alternative, e.g. PropertyValue{std::optional<double>{1.5}}.
using PropertyValue =
    std::variant<std::optional<std::int64_t>, std::optional<float>, std::optional<double>,
                 std::optional<bool>, std::optional<std::string>,
                 std::optional<std::vector<std::int64_t>>, std::optional<std::vector<float>>,
                 std::optional<std::vector<double>>, std::optional<std::vector<bool>>,
                 std::optional<TimestampValue>>;

// The type of a value.
inline PropertyType type_of(const PropertyValue& value) {
  return static_cast<PropertyType>(value.index());
}

// A missing entry of the given type.
PropertyValue missing_value(PropertyType type);

// True when the entry holds no value.
inline bool is_missing(const PropertyValue& value) {
  return std::visit([](const auto& v) { return !v.has_value(); }, value);
}

}  // namespace vantor::geometry
