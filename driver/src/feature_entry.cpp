/*
 * Builds the entries that describe() later turns into JSON, with colours and id already formatted
 * as text. Both builders leave parent_name empty.
 */
#include "feature_entry.hpp"

#include <utility>

#include "helper/numbers.hpp"

namespace vantor {

std::string_view shape_type_text(ShapeType shape) {
  return shape == ShapeType::Tin ? "tin" : "any";
}

FeatureEntry directory_feature(std::string name, std::string_view class_type, std::string parent) {
  FeatureEntry entry;
  // Copied before name is moved from below; after that move its content is unspecified.
  entry.abbr = name;
  entry.class_type = class_type;
  entry.name = std::move(name);
  entry.parent = std::move(parent);
  entry.shape_type = ShapeType::Any;
  return entry;
}

FeatureEntry file_feature(std::string name, float red, float green, float blue, std::string parent,
                          std::int64_t id) {
  namespace numbers = vantor::helper::numbers;
  FeatureEntry entry;
  entry.class_type = kClassFeature;
  entry.name = std::move(name);
  // The JSON array keeps this order, and each value is a string there: id 7 is written as "7".
  entry.object_props = {
      {"color_red", "FLOAT", numbers::format_f32(red)},
      {"color_green", "FLOAT", numbers::format_f32(green)},
      {"color_blue", "FLOAT", numbers::format_f32(blue)},
      {"id", "INT", std::to_string(id)},
  };
  entry.parent = std::move(parent);
  entry.shape_type = ShapeType::Tin;
  return entry;
}

}  // namespace vantor
