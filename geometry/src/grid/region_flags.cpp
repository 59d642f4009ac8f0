/*
 * Grows a flat region flag buffer by whole elements; an empty span passes, while a zero element
 * size is refused.
 */
#include "geometry/grid/region_flags.hpp"

#include "geometry/geometry_error.hpp"

namespace vantor::geometry {

vantor::helper::Result<void> RegionFlags::append(std::span<const std::uint8_t> bytes) {
  if (esize == 0 || bytes.size() % esize != 0) return GeometryError::InvalidRegionFlags();
  data.insert(data.end(), bytes.begin(), bytes.end());
  return {};
}

}  // namespace vantor::geometry
