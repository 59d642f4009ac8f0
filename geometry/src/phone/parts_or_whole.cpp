/*
 * Views existing storage and copies nothing, so the span must not outlive `geometry` or its part
 * list.
 */
#include "parts_or_whole.hpp"

#include <vector>

#include "geometry/collection.hpp"

namespace vantor::geometry {

std::span<Geometry> parts_or_whole(Geometry& geometry) {
  if (std::vector<Geometry>* parts = part_list(geometry)) return *parts;
  return {&geometry, 1};
}

}  // namespace vantor::geometry
