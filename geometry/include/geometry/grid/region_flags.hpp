#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "helper/result.hpp"

namespace vantor::geometry {

// Region names with the raw region-flag bytes of a grid and their element size.
struct RegionFlags {
  std::vector<std::string> names;
  std::vector<std::uint8_t> data;
  std::size_t esize = 1;

  // Appends raw bytes; fails with GeometryError::InvalidRegionFlags when their count is not a
  // multiple of `esize` (nothing appended then).
  vantor::helper::Result<void> append(std::span<const std::uint8_t> bytes);

  friend bool operator==(const RegionFlags&, const RegionFlags&) = default;
};

}  // namespace vantor::geometry
