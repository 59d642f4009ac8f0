#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Shape of an entry in the endpoint description: objects are "tin", layers "any".
enum class ShapeType : unsigned char { Tin, Any };

// "tin" or "any".
std::string_view shape_type_text(ShapeType shape);

// One name/type/value triple of an object entry.
struct ObjectProp {
  std::string name;
  std::string type;
  std::string value;

  friend bool operator==(const ObjectProp&, const ObjectProp&) = default;
};

inline constexpr std::string_view kClassModelElementRoot = "modelElementRoot";
inline constexpr std::string_view kClassModelElement = "modelElement";
inline constexpr std::string_view kClassFeature = "feature";

// One entry of the endpoint description: a folder layer or a converted object. The JSON keys
// are the camel-case forms of these members (classType, objectProps, parentName, shapeType).
struct FeatureEntry {
  std::string abbr;
  std::string class_type;
  std::string name;
  std::vector<ObjectProp> object_props;
  std::string parent_name;
  std::string parent;
  ShapeType shape_type = ShapeType::Any;

  friend bool operator==(const FeatureEntry&, const FeatureEntry&) = default;
};

// The layer entry of a folder: abbr and name are the folder's name, no object properties,
// shape "any". class_type is kClassModelElementRoot or kClassModelElement.
FeatureEntry directory_feature(std::string name, std::string_view class_type, std::string parent);

// The entry of one converted object: empty abbr, class "feature", shape "tin", and the four
// properties color_red, color_green, color_blue (32-bit shortest text) and id (decimal).
FeatureEntry file_feature(std::string name, float red, float green, float blue, std::string parent,
                          std::int64_t id);

}  // namespace vantor
