#pragma once

// The frame of a regular grid (Voxet, GSurf2D) from its AXIS_ keys: where its nodes sit.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "geometry/grid/grid_bounds.hpp"
#include "geometry/vec3u.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

// The first `key` entry with exactly `count` values that all read as numbers: values 1-3, or
// 1-2 and 1.0 for `count` 2. Fails with "No valid {key} entry found".
vantor::helper::Result<std::array<double, 3>> find_axis(const std::vector<GocadRecord>& records,
                                                        std::string_view key, std::size_t count);

// Where the nodes of a regular grid sit: node (i, j, k) is at
// first_node + i * cell[0] + j * cell[1] + k * cell[2], with exactly `nodes` nodes per axis.
struct GridFrame {
  std::array<double, 3> origin{};                 // AXIS_O / ORIGIN
  std::array<vantor::geometry::Vec3u, 3> axis{};  // AXIS_U, AXIS_V, AXIS_W
  std::array<double, 3> axis_min{};
  std::array<double, 3> axis_max{};
  std::array<std::uint64_t, 3> nodes{};           // AXIS_N as node counts
  std::array<double, 3> step{};                   // (max - min) / (n - 1), 0 for a single node
  std::array<vantor::geometry::Vec3u, 3> cell{};  // axis * step
  vantor::geometry::GridBound bound;

  // The position of node (0, 0, 0): the origin moved to AXIS_MIN along u, v and, `with_w`, w
  // (elevation grids leave w out: their height comes from a property).
  std::array<double, 3> first_node(bool with_w) const;

  // Node counts of the u-v plane and of the whole grid; read_grid_frame checked that they fit.
  std::uint64_t plane_count() const { return nodes[0] * nodes[1]; }

  std::uint64_t node_count() const { return nodes[0] * nodes[1] * nodes[2]; }
};

// Reads the frame keys in order (AXIS_O or ORIGIN, AXIS_U, AXIS_V, AXIS_W, AXIS_MIN, AXIS_MAX,
// AXIS_N with 3 values for a Voxet, 2 for a GSurf2D). A Voxet axis with one node is replaced by
// the unit normal of the other two, scaled by their smaller cell length; two such axes fail with
// OneDimensionalVoxet, a zero normal with InvalidGridOrientation. Unless `keep_z`, z components
// of the origin and axes are negated. Fails also on values that are not finite, on node counts
// below 1, and on grids whose node count does not fit 64 bits.
vantor::helper::Result<GridFrame> read_grid_frame(const std::vector<GocadRecord>& records,
                                                  GocadType type, bool keep_z);

}  // namespace vantor::parsers::gocad
