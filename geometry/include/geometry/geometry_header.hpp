#pragma once

#include <array>
#include <string>
#include <vector>

#include "geometry/metadata.hpp"
#include "geometry/property/property.hpp"

namespace vantor::geometry {

// The common part every geometry kind carries.
struct GeometryHeader {
  std::string name;
  std::vector<Property> properties;
  Metadata metadata;
  // A reference point of the object; grid readers store the grid origin (x, y, z) here.
  std::array<double, 3> feature_info{};
  // A reader-defined flag carried with the object.
  bool feature_flag = false;
};

// `header` without its property columns: what a mesh made from a grid keeps of the grid's.
inline GeometryHeader header_without_properties(const GeometryHeader& header) {
  return GeometryHeader{header.name, {}, header.metadata, header.feature_info, header.feature_flag};
}

}  // namespace vantor::geometry
