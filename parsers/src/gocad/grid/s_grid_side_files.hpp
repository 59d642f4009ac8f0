#pragma once

// The side files of an SGrid: node points (binary float32 or float64, or an ASCII table) and
// node flag words. Each reader takes an opened SideFile, so a file or memory can feed it.

#include <cstdint>
#include <vector>

#include "geometry/grid/s_grid.hpp"
#include "geometry/primitives.hpp"
#include "geometry/property/property.hpp"
#include "helper/fresh_vector.hpp"
#include "helper/result.hpp"
#include "helper/thread_pool.hpp"
#include "parsers/gocad/grid_property_header.hpp"
#include "parsers/side_file.hpp"

namespace vantor::parsers::gocad {

// The binary readers below read straight into their destination, on the threads of `pool` when
// one is given (the result is the same).

// `node_count` big-endian 32-bit flag words, appended as raw bytes (read straight into `out`).
// Fails with "Corrupt node flags file." when the length is not a whole number of words, or with
// "Node flags file {path} holds {n} flags, the grid has {count} nodes" when it is short.
vantor::helper::Result<void> read_node_flags(const SideFile& file, std::uint64_t node_count,
                                             vantor::helper::FreshVector<std::uint8_t>& out,
                                             vantor::helper::ThreadPool* pool = nullptr);

// `node_count` points of three big-endian floats, z negated unless `keep_z`, read straight
// into the grid: 32-bit ones into `grid.float_points`, 64-bit ones (`doubles`) into
// `grid.points`. Fails with "Corrupt point file." when the length is not a whole number of
// points, or with "Points file {path} holds {n} points, the grid has {count} nodes" when short.
vantor::helper::Result<void> read_binary_points(const SideFile& file, std::uint64_t node_count,
                                                bool doubles, bool keep_z,
                                                vantor::geometry::SGrid& grid,
                                                vantor::helper::ThreadPool* pool = nullptr);

// The ASCII form: lines starting with `*` are comments, then one row per node (u fastest):
// X Y Z, one value per property header, I J K. Fills the points and one point-aligned Float32
// column per header (values equal to its no-data value missing). Fails with
// "ASCII data file {path}: line {n} ..." for a row that does not read, or when the row count
// differs from `node_count`.
vantor::helper::Result<void> read_ascii_points(SideFile& file, std::uint64_t node_count,
                                               const std::vector<GridPropertyHeader>& headers,
                                               bool keep_z,
                                               std::vector<vantor::geometry::Point>& points,
                                               std::vector<vantor::geometry::Property>& properties);

}  // namespace vantor::parsers::gocad
