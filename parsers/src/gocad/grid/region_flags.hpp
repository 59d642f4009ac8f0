#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "geometry/grid/region_flags.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/geom_info.hpp"
#include "parsers/side_file.hpp"

namespace vantor::parsers::gocad {

// Largest element size the reader accepts (1 MiB).
inline constexpr std::size_t kRegionFlagsBlock = 1'048'576;

// Reads `array_length` elements of `esize` raw bytes from `file` (from its offset on). Names are
// the `regions` (name, id) sorted by id, stable. A file that ends early gives fewer elements, the
// last one zero-padded. Fails with the I/O error of a failed read, or with a message when `esize`
// is 0 or above 1 MiB.
vantor::helper::Result<vantor::geometry::RegionFlags> read_region_flags(
    const SideFile& file, std::span<const std::pair<std::string, std::int64_t>> regions,
    std::uint64_t array_length, std::uint64_t esize);

// The region flags a grid header describes, read from their file in `dir`; none when the
// description is incomplete. Region flags never reach an output, so a problem with them leaves
// them out with one WARN and the grid converts: an element size of 0 or above 1 MiB, a bit length
// the element cannot hold, a negative length or offset, a missing file or one that is not a
// regular file, an offset beyond its end, a file that holds fewer bytes than declared, a read
// error. Fails only with ParserError::SideFileOutsideInput: a name outside the input folder
// fails the object, as for every side file.
vantor::helper::Result<std::optional<vantor::geometry::RegionFlags>> read_grid_region_flags(
    const GocadGeomInfo& info, const SideFileFolder& dir);

}  // namespace vantor::parsers::gocad
