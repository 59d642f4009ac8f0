#pragma once

// The ASCII data file of a Voxet: its property values as a text table, one row per node given,
// each placed by its node indices.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/property/property.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/grid_property_header.hpp"
#include "parsers/side_file.hpp"

namespace vantor::parsers::gocad {

// Reads the columns `wanted` (positions in `headers`) of a Voxet's ASCII data file. Each row is
// `I J K` (0-based node indices) then one value per header of `headers`, in order; it sets node
// I + nodes[0] * (J + nodes[1] * K), and a later row for a node replaces an earlier one. Nodes
// without a row, and values equal to their header's no-data value, are missing. Returns one
// point-aligned Float32 column per entry of `wanted`, named after its header. A row that does
// not read fails with "ASCII data file {path}: line {n}: {reason}": a node index that is not a
// whole number or lies outside the grid, fewer values than 3 plus the header count, or a value
// that is not a number.
vantor::helper::Result<std::vector<vantor::geometry::Property>> read_voxet_ascii_data(
    SideFile& file, const std::vector<GridPropertyHeader>& headers,
    std::span<const std::size_t> wanted, std::array<std::uint64_t, 3> nodes);

}  // namespace vantor::parsers::gocad
