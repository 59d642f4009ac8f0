#include "description.hpp"

#include <nlohmann/json.hpp>

#include "platform/replace_file.hpp"

namespace vantor {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

namespace {

nlohmann::json feature_json(const FeatureEntry& feature) {
  nlohmann::json props = nlohmann::json::array();
  for (const ObjectProp& prop : feature.object_props) {
    nlohmann::json entry = nlohmann::json::object();
    entry["name"] = prop.name;
    entry["type"] = prop.type;
    entry["value"] = prop.value;
    props.push_back(std::move(entry));
  }
  nlohmann::json entry = nlohmann::json::object();
  entry["abbr"] = feature.abbr;
  entry["classType"] = feature.class_type;
  entry["name"] = feature.name;
  entry["objectProps"] = std::move(props);
  entry["parent"] = feature.parent;
  entry["parentName"] = feature.parent_name;
  entry["shapeType"] = shape_type_text(feature.shape_type);
  return entry;
}

}  // namespace

Result<std::string> describe(const std::vector<FeatureEntry>& features) {
  // One feature at a time: a document tree of every feature would take over ten times the
  // size of the text. Keys of each object come out in byte order ("data" < "success").
  std::string text = R"({"data":[)";
  try {
    for (std::size_t i = 0; i < features.size(); ++i) {
      if (i != 0) text += ',';
      text += feature_json(features[i]).dump();
    }
  } catch (const nlohmann::json::exception& e) {
    return ErrorReport::message(e.what());
  }
  text += R"(],"success":true})";
  return text;
}

Result<void> write_description(const std::filesystem::path& path, std::string_view text) {
  return platform::replace_file(path, text);
}

}  // namespace vantor
