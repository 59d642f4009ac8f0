/*
 * Turns a property type into its name or into a value of that type that is missing. For the value,
 * the enum's number is used directly as the variant index, so the order of PropertyType and the
 * order of the PropertyValue alternatives must stay in step.
 */
#include "geometry/property/property_value.hpp"

#include <utility>

#include "helper/unreachable.hpp"

namespace vantor::geometry {

namespace {

template <std::size_t... I>
PropertyValue missing_of(std::size_t index, std::index_sequence<I...>) {
  PropertyValue value;
  // Emplaces the default (missing) alternative whose index matches.
  (void)((index == I ? (value.emplace<I>(), true) : false) || ...);
  return value;
}

}  // namespace

std::string_view debug_name(PropertyType type) {
  switch (type) {
    case PropertyType::Int64:
      return "Int64";
    case PropertyType::Float32:
      return "Float32";
    case PropertyType::Float64:
      return "Float64";
    case PropertyType::Bool:
      return "Bool";
    case PropertyType::String:
      return "String";
    case PropertyType::VecInt64:
      return "VecInt64";
    case PropertyType::VecFloat32:
      return "VecFloat32";
    case PropertyType::VecFloat64:
      return "VecFloat64";
    case PropertyType::VecBool:
      return "VecBool";
    case PropertyType::Timestamp:
      return "Timestamp";
  }
  vantor::helper::unreachable("unknown property type");
}

PropertyValue missing_value(PropertyType type) {
  return missing_of(static_cast<std::size_t>(type),
                    std::make_index_sequence<std::variant_size_v<PropertyValue>>{});
}

}  // namespace vantor::geometry
