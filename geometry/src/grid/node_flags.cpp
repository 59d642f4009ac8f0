/*
 * Keeps per-node flags in one flat byte buffer, appended entry by entry and decoded on request
 * into 32-bit words, most significant byte first.
 */
#include "geometry/grid/node_flags.hpp"

#include "geometry/geometry_error.hpp"
#include "helper/log.hpp"

namespace vantor::geometry {

vantor::helper::Result<std::size_t> NodeFlags::append(std::span<const std::uint8_t> bytes) {
  // Taking exactly one entry per call keeps later entries aligned, so the last index is the new
  // entry's.
  if (bytes.size() != flag_esize) return GeometryError::InvalidRegionFlags();
  flag_data.insert(flag_data.end(), bytes.begin(), bytes.end());
  return word_count() - 1;
}

std::size_t NodeFlags::word_count() const {
  VANTOR_DEBUG("orvela_geometry::s_grids::node_flags",
               "self.flag_data.len()=" << flag_data.size() << ", self.flag_esize=" << flag_esize);
  return flag_esize == 0 ? 0 : flag_data.size() / flag_esize;
}

std::vector<std::uint32_t> NodeFlags::decode() const {
  std::vector<std::uint32_t> words;
  // A word needs four bytes; wider entries use their first four, and the stride skips the rest.
  if (flag_esize < 4) return words;
  const std::size_t count = flag_data.size() / flag_esize;
  words.resize(count);
  const std::uint8_t* p = flag_data.data();
  for (std::size_t i = 0; i < count; ++i, p += flag_esize) {
    words[i] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  }
  return words;
}

}  // namespace vantor::geometry
