#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <utility>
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

// Largest element size the reader accepts: one element must fit a 1 MiB block.
inline constexpr std::size_t kRegionFlagsBlock = 1'048'576;

// Reads `array_length` elements of `esize` raw bytes from `file`, starting at `offset` (from
// the current position when none), in whole-element blocks of at most 1 MiB. Names are the
// `regions` (name, id) sorted by id, stable. A file that ends early gives fewer elements, the
// last one zero-padded. Fails with the I/O error of a failed seek or read, or with a message
// when `esize` is 0 or above 1 MiB.
vantor::helper::Result<RegionFlags> read_region_flags(
    std::istream& file, std::span<const std::pair<std::string, std::int64_t>> regions,
    std::uint64_t array_length, std::uint64_t esize, std::optional<std::uint64_t> offset);

}  // namespace vantor::geometry
