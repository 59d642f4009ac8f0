/*
 * Returns the first entry named `key` as a pointer into `metadata`, else null.
 */
#include "geometry/metadata.hpp"

namespace vantor::geometry {

const MetadataValue* metadata_value(const Metadata& metadata, const PropertyName& key) {
  for (const auto& [name, value] : metadata) {
    if (name == key) return &value;
  }
  return nullptr;
}

}  // namespace vantor::geometry
