#pragma once

#include <filesystem>
#include <optional>

#include "geometry/region_flags.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/geom_info.hpp"

namespace vantor::parsers::gocad {

// The region flags a grid header describes, read from their file in `dir`; none when the
// description is incomplete. An element size of 0 or above 1 MiB, or a negative length or
// offset, cannot be read: the flags are left out with a WARN (they never reach an output).
// Fails when the file is missing or not a regular file, when the offset lies beyond its end,
// or with the I/O error.
vantor::helper::Result<std::optional<vantor::geometry::RegionFlags>> read_grid_region_flags(
    const GocadGeomInfo& info, const std::filesystem::path& dir);

}  // namespace vantor::parsers::gocad
