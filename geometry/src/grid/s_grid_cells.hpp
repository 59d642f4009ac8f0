#pragma once

// What the SGrid meshers share: the face kinds of a cell, the node flag words, the cell walk
// and the flag bytes of a grid. Internal to the geometry library.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/grid/s_grid.hpp"
#include "helper/fresh_vector.hpp"
#include "helper/result.hpp"

namespace vantor::geometry::s_grid_cells {
// Corners c0..c3 of each face kind, with its face bit and corner bit.
struct FaceKind {
  std::array<unsigned, 4> corners;
  std::uint32_t face_bit;
  std::uint32_t corner_bit;
};

constexpr std::array<FaceKind, 6> kFaceKinds = {{
    {{0, 2, 6, 4}, NodeFlags::kFaceU, NodeFlags::kCornerU},
    {{1, 5, 7, 3}, NodeFlags::kFaceU, NodeFlags::kCornerU},
    {{0, 1, 5, 4}, NodeFlags::kFaceV, NodeFlags::kCornerV},
    {{2, 6, 7, 3}, NodeFlags::kFaceV, NodeFlags::kCornerV},
    {{0, 1, 3, 2}, NodeFlags::kFaceW, NodeFlags::kCornerW},
    {{4, 6, 7, 5}, NodeFlags::kFaceW, NodeFlags::kCornerW},
}};

// The node flag words, read in place from their big-endian bytes.
class FlagWords {
 public:
  explicit FlagWords(const std::uint8_t* bytes) : bytes_(bytes) {}

  std::uint32_t operator[](std::size_t node) const {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes_ + 4 * node, 4);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    return word;
  }

 private:
  const std::uint8_t* bytes_;
};

// Every bit that can show a face; a cell whose corners have none of them shows nothing.
constexpr std::uint32_t kShowBits = NodeFlags::kFaceU | NodeFlags::kFaceV | NodeFlags::kFaceW |
                                    NodeFlags::kCornerU | NodeFlags::kCornerV |
                                    NodeFlags::kCornerW | NodeFlags::kCornerAll;

// Inlined into both walks: it runs for the six faces of every live cell.
[[gnu::always_inline]] inline bool face_shown(const FaceKind& face,
                                              const std::array<std::size_t, 8>& node,
                                              const FlagWords& words) {
  if (words[node[face.corners[0]]] & face.face_bit) return true;
  const std::uint32_t corner_bits = face.corner_bit | NodeFlags::kCornerAll;
  for (unsigned c : face.corners) {
    if ((words[node[c]] & corner_bits) == 0) return false;
  }
  return true;
}

// The node grid walked cell by cell: sizes, strides and the node offsets of a cell's corners.
struct CellWalk {
  std::size_t du = 0;
  std::size_t dv = 0;
  std::size_t dw = 0;
  std::size_t stride_v = 0;
  std::size_t stride_w = 0;
  std::array<std::size_t, 8> corner_offset{};

  CellWalk(std::size_t nu, std::size_t nv, std::size_t nw)
      : du(nu), dv(nv), dw(nw), stride_v(nu), stride_w(nu * nv) {
    corner_offset = {0,
                     1,
                     stride_v,
                     stride_v + 1,
                     stride_w,
                     stride_w + 1,
                     stride_w + stride_v,
                     stride_w + stride_v + 1};
  }

  // Calls `visit(base, nodes)` for every cell that may show a face, in cell order: its first
  // corner's node index and the node indices of its eight corners. A cell is left out when it
  // is dead (the flag word of its first corner) or none of its corners has a bit that could
  // show a face. Most cells of a grid are such inner cells, so the test runs on the raw
  // big-endian flag words a row of cells at a time: the words of the four node rows around
  // the row are ORed per node first, then two neighbours per cell.
  // Only the cell layers [w_begin, w_end) are walked.
  template <class Visit>
  void for_each_live_cell(const std::uint8_t* flags, std::size_t w_begin, std::size_t w_end,
                          Visit&& visit) const {
    const std::uint32_t show = raw_word(kShowBits);
    const std::uint32_t dead = raw_word(NodeFlags::kDead);
    std::vector<std::uint32_t> row_or(du);
    for (std::size_t w = w_begin; w < w_end; ++w) {
      for (std::size_t v = 0; v + 1 < dv; ++v) {
        const std::size_t row = w * stride_w + v * stride_v;
        const std::uint8_t* r0 = flags + 4 * row;
        const std::uint8_t* r1 = r0 + 4 * stride_v;
        const std::uint8_t* r2 = r0 + 4 * stride_w;
        const std::uint8_t* r3 = r2 + 4 * stride_v;
        for (std::size_t x = 0; x < du; ++x) {
          row_or[x] = load_word(r0 + 4 * x) | load_word(r1 + 4 * x) | load_word(r2 + 4 * x) |
                      load_word(r3 + 4 * x);
        }
        for (std::size_t u = 0; u + 1 < du; ++u) {
          if (((row_or[u] | row_or[u + 1]) & show) == 0) continue;
          if (load_word(r0 + 4 * u) & dead) continue;
          const std::size_t base = row + u;
          std::array<std::size_t, 8> node;
          for (unsigned k = 0; k < 8; ++k) node[k] = base + corner_offset[k];
          visit(base, node);
        }
      }
    }
  }

 private:
  // A flag word as its bytes lie in memory, and a mask in that same byte order.
  static std::uint32_t load_word(const std::uint8_t* p) {
    std::uint32_t word = 0;
    std::memcpy(&word, p, 4);
    return word;
  }

  static constexpr std::uint32_t raw_word(std::uint32_t mask) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(mask);
    return mask;
  }
};

// Flag bytes for a grid without node flags: no cell is dead and the outer boundary shows, by
// face bits on the first and last node layer of each axis.
vantor::helper::FreshVector<std::uint8_t> boundary_flags(const CellWalk& walk);

// The big-endian flag bytes of every node: the grid's own, or generated ones (held in
// `generated`) for a grid without node flags. Fails with GeometryError::InvalidSGrid when the
// grid holds fewer flag words than nodes, or (with `carry_properties`) a property has fewer
// entries than nodes.
vantor::helper::Result<const std::uint8_t*> node_flag_bytes(
    const SGrid& grid, const CellWalk& walk, std::uint64_t node_count, bool carry_properties,
    vantor::helper::FreshVector<std::uint8_t>& generated);

}  // namespace vantor::geometry::s_grid_cells
