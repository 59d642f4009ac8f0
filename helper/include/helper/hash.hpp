#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor::helper {

// Spreads every input bit over the whole 64-bit result (the MurmurHash3 finaliser): keys
// with long runs of equal low or high bits, such as whole-number doubles or dense indices,
// still fill a power-of-two table evenly. A bijection, so distinct keys never collide.
constexpr std::uint64_t mix64(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

// Hash functor for unordered containers keyed by integers.
struct IntegerHash {
  std::size_t operator()(std::uint64_t key) const { return static_cast<std::size_t>(mix64(key)); }
};

}  // namespace vantor::helper
