#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "helper/fresh_vector.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

// Per-node flag words of a structured grid: big-endian 32-bit words in node order.
struct NodeFlags {
  // Bits read by the mesh conversion (bit 0 = least significant).
  static constexpr std::uint32_t kFaceU = 1u << 12;
  static constexpr std::uint32_t kFaceV = 1u << 13;
  static constexpr std::uint32_t kFaceW = 1u << 14;
  static constexpr std::uint32_t kCornerU = 1u << 15;
  static constexpr std::uint32_t kCornerV = 1u << 16;
  static constexpr std::uint32_t kCornerW = 1u << 17;
  static constexpr std::uint32_t kDead = 1u << 23;
  static constexpr std::uint32_t kCornerAll = 1u << 28;

  // Read straight from the flags file: a resize leaves the new bytes for the reader to fill.
  vantor::helper::FreshVector<std::uint8_t> flag_data;
  std::size_t flag_esize = 4;

  // Appends one flag word as read and returns its index; fails with
  // GeometryError::InvalidRegionFlags when `bytes` is not `flag_esize` long.
  vantor::helper::Result<std::size_t> append(std::span<const std::uint8_t> bytes);

  // Number of whole flag words held.
  std::size_t word_count() const;

  // The words decoded once (a trailing incomplete group is ignored).
  std::vector<std::uint32_t> decode() const;
};

}  // namespace vantor::geometry
